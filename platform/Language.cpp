#include "platform/Language.h"

namespace varnelo {

int LanguageOfLocale(const QLocale& locale) { return locale.language() == QLocale::German ? LangGerman : LangEnglish; }

void DialogsInit() { Language = LanguageOfLocale(QLocale::system()); }

}  // namespace varnelo

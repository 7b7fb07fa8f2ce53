#pragma once
// The user-interface language of the application's own texts.

#include <QLocale>
#include <QString>

#include "engine/core/Text.h"

namespace varnelo {

inline constexpr int LangGerman = 7;
inline constexpr int LangEnglish = 9;

// A primary language id: 7 selects German, every other value English.
inline int Language = LangEnglish;

inline bool GermanLanguage() { return Language == LangGerman; }

// The application's form of a text in a language (7 German, every other value English).
inline QString UiText(TText text, int language) { return QString::fromUtf8(text.In(language == LangGerman)); }
// The same in the current Language.
inline QString UiText(TText text) { return UiText(text, Language); }

// 7 for a German locale, 9 for every other.
int LanguageOfLocale(const QLocale& locale);

// Language := the language of the desktop's locale. The settings read the stored choice over it.
void DialogsInit();

// Qt's own texts (the file dialog, the standard buttons and the like) follow Language:
// German installs Qt's German translation, any other language removes it, and open
// widgets are told of the change. InitializePlatform calls it once; the application
// calls it again whenever it changes Language. User-interface thread only.
void ApplyQtTranslations();
// Qt's texts back to English, whatever Language says; FinalizePlatform calls it.
void RemoveQtTranslations();

}  // namespace varnelo

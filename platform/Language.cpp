/*
 * Derives the language from a locale and keeps Qt's translator in step with it: applying installs
 * or removes one shared translator, whose pointer also tells whether it is installed.
 */
#include "platform/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace varnelo {

namespace {
// The one translator of Qt's texts, installed while Language is German.
std::unique_ptr<QTranslator>& QtTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
}  // namespace

int LanguageOfLocale(const QLocale& locale) { return locale.language() == QLocale::German ? LangGerman : LangEnglish; }

void DialogsInit() { Language = LanguageOfLocale(QLocale::system()); }

void RemoveQtTranslations() {
    std::unique_ptr<QTranslator>& translator = QtTranslator();
    if (!translator) return;
    // Qt holds only the raw pointer, so it is unregistered before the object is destroyed.
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

void ApplyQtTranslations() {
    if (!GermanLanguage()) {
        RemoveQtTranslations();
        return;
    }
    std::unique_ptr<QTranslator>& translator = QtTranslator();
    // Repeated calls in German stop here, while a failed load leaves the pointer empty and the
    // next call tries again.
    if (translator) return;
    auto german = std::make_unique<QTranslator>();
    // Without Qt's translations installed, Qt's texts simply stay English.
    if (!german->load(QLocale(QLocale::German), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    QCoreApplication::installTranslator(german.get());
    translator = std::move(german);
}

}  // namespace varnelo

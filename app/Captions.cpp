/*
 * Walks the caption table once and sets each text, in the wanted language, on the control its name
 * finds, trying the control kinds in turn; a name that finds nothing is passed over silently.
 */
#include "app/Captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

#include "platform/Language.h"

namespace varnelo {

void ApplyCaptions(QWidget& window, std::span<const TCaption> captions, QTabWidget* pages, int language) {
    for (const TCaption& caption : captions) {
        const QString text = UiText(caption.Text, language);
        QObject* control = window.findChild<QObject*>(QString::fromLatin1(caption.Control));
        // Any widget found is looked up in pages first, so pages must not be null even for a
        // button or label.
        if (auto* page = qobject_cast<QWidget*>(control); page != nullptr && pages->indexOf(page) >= 0)
            pages->setTabText(pages->indexOf(page), text);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(text);
        else if (auto* menu = qobject_cast<QMenu*>(control))
            menu->setTitle(text);
        else if (auto* item = qobject_cast<QAction*>(control))
            item->setText(text);
    }
}

}  // namespace varnelo

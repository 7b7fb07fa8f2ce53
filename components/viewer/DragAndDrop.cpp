/*
 * Carries one widget's automatic drag from press to drop and answers the drag events that arrive
 * over it. Press arms the drag and notes where, Move starts it once the pointer has gone far
 * enough, and Release disarms it; DropTargetEvent serves the receiving side.
 */
#include "components/viewer/DragAndDrop.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

namespace varnelo {

void TDragAndDrop::SetOnDragOver(QWidget& widget, TDragOverEvent handler) {
    widget.setAcceptDrops(static_cast<bool>(handler));
    onDragOver_ = std::move(handler);
}

bool TDragAndDrop::Press(const QMouseEvent& event) {
    pressed_ = DragMode == TDragMode::dmAutomatic && event.button() == Qt::LeftButton;
    pressAt_ = event.position().toPoint();
    return pressed_;
}

bool TDragAndDrop::Move(QWidget& source, void* sender, const QMouseEvent& event) {
    if (!pressed_ || !(event.buttons() & Qt::LeftButton)) return false;
    // A move still short of the distance counts as taken, so the caller's own move handling stays
    // quiet while the drag is armed.
    if ((event.position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return true;
    // Disarmed before exec, which runs its own event loop until the drop: a move arriving
    // meanwhile cannot start a second drag.
    pressed_ = false;
    QDrag drag(&source);
    drag.setMimeData(new QMimeData);
    drag.setDragCursor(DragCursor.pixmap(), Qt::MoveAction);
    if (OnStartDrag) OnStartDrag(sender, drag);
    const Qt::DropAction action = drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    if (OnEndDrag) OnEndDrag(sender, action);
    return true;
}

bool TDragAndDrop::DropTargetEvent(void* sender, QEvent& event) {
    switch (event.type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto& over = static_cast<QDragMoveEvent&>(event);
            bool accept = false;
            if (onDragOver_) onDragOver_(sender, over, accept);
            if (accept)
                over.acceptProposedAction();
            else
                over.ignore();
            return true;
        }
        case QEvent::Drop: {
            auto& drop = static_cast<QDropEvent&>(event);
            if (OnDragDrop) OnDragDrop(sender, drop);
            drop.acceptProposedAction();
            return true;
        }
        default: return false;
    }
}

}  // namespace varnelo

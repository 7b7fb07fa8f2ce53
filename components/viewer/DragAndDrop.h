#pragma once
// Drag and drop started from a widget, as the viewer and its box offer it: with dmAutomatic a
// left press that moves further than the desktop's drag distance starts Qt's own drag (the
// start handler fills its data, the drag cursor shows for a move, the end handler hears what
// the target did); a drag-over handler makes the widget a drop target.

#include <QCursor>
#include <QPoint>
#include <cstdint>
#include <functional>

class QDrag;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QMouseEvent;
class QWidget;

namespace varnelo {

enum class TDragMode : std::uint8_t { dmManual, dmAutomatic };

// The start fills the drag's data; the end gets the action the target took
// (Qt::IgnoreAction when nothing was dropped).
using TStartDragEvent = std::function<void(void* sender, QDrag& drag)>;
using TEndDragEvent = std::function<void(void* sender, Qt::DropAction action)>;
// Over the widget: accept tells whether a drop would be taken.
using TDragOverEvent = std::function<void(void* sender, QDragMoveEvent& event, bool& accept)>;
using TDragDropEvent = std::function<void(void* sender, QDropEvent& event)>;

class TDragAndDrop {
public:
    QCursor DragCursor{Qt::DragMoveCursor};
    TDragMode DragMode = TDragMode::dmManual;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;
    TDragDropEvent OnDragDrop;
    // Makes widget a drop target exactly while a handler is set.
    void SetOnDragOver(QWidget& widget, TDragOverEvent handler);

    // A press: true when the automatic drag takes it.
    bool Press(const QMouseEvent& event);
    // A move: true when the automatic drag takes it (and starts once the distance is passed).
    bool Move(QWidget& source, void* sender, const QMouseEvent& event);
    void Release() { pressed_ = false; }
    // Drag enter, move and drop events over the widget: true when handled here.
    bool DropTargetEvent(void* sender, QEvent& event);

private:
    TDragOverEvent onDragOver_;
    QPoint pressAt_;
    bool pressed_ = false;
};

}  // namespace varnelo

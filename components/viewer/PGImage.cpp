/*
 * Shows a picture in a scrollable viewport, with a child box widget marking the place and size the
 * picture takes. A changed picture goes through PixelGraphicChanged, which measures it again,
 * marks the display copy stale and lets ArrangePicBox place box and bars. Painting asks
 * UpdatePaintPixelGraphic whether a converted copy is needed and has it built, on a worker thread
 * or in place; the result comes back through PaintPixelGraphicReady. Since a build reads the
 * picture, the worker is stopped or joined before the picture is replaced. The build number in
 * liveBuild_ tells a current result from an outdated one.
 */
#include "components/viewer/PGImage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "components/controls/TransparentControls.h"
#include "components/viewer/PaintWorker.h"
#include "engine/core/Errors.h"
#include "engine/core/ScopeExit.h"
#include "engine/formats/LoadSave.h"
#include "engine/image/PaletteCopy.h"
#include "platform/Cursors.h"
#include "platform/ErrorBox.h"
#include "platform/FilePath.h"
#include "platform/Screen.h"

namespace varnelo {

TPicBox::TPicBox(TPGImage* viewer) : QWidget(viewer->viewport()), viewer_(viewer) {
    setAutoFillBackground(false);
    setMouseTracking(true);
}

void TPicBox::mousePressEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint p = event->position().toPoint();
        // Noted before the automatic drag may take the press, so a press and release that never
        // became a drag still count as a click.
        pressed_ = event->button() == Qt::LeftButton;
        if (Drag.Press(*event)) return;
        if (ViewerMouseDown) ViewerMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
        if (UserMouseDown) UserMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    });
}

void TPicBox::mouseMoveEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint p = event->position().toPoint();
        if (Drag.Move(*this, this, *event)) return;
        if (ViewerMouseMove) ViewerMouseMove(this, event->buttons(), event->modifiers(), p.x(), p.y());
        if (UserMouseMove) UserMouseMove(this, event->buttons(), event->modifiers(), p.x(), p.y());
    });
}

void TPicBox::mouseReleaseEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint p = event->position().toPoint();
        // Worked out before pressed_ is cleared and used after the up handlers, so the click comes
        // last. A release outside the box gives none.
        const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(p);
        pressed_ = false;
        Drag.Release();
        if (UserMouseUp) UserMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
        if (ViewerMouseUp) ViewerMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
        if (click && OnClick) OnClick(this);
    });
}

void TPicBox::mouseDoubleClickEvent(QMouseEvent* event) {
    Guarded([&] {
        // Qt sends a double click in place of the second press, so the press handling is run here
        // to keep press and release in pairs.
        mousePressEvent(event);
        if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
    });
}

void TPicBox::paintEvent(QPaintEvent*) {
    Guarded([&] {
        QPainter painter(this);
        if (ViewerPaint) ViewerPaint(this, painter);
        if (UserPaint) UserPaint(this, painter);
    });
}

void TPicBox::contextMenuEvent(QContextMenuEvent* event) {
    if (PopupMenu) {
        PopupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    // Ignored, the event travels up to the viewer, whose own menu then gets its turn.
    event->ignore();
}

bool TPicBox::event(QEvent* event) {
    return Guarded([&]() -> bool {
        if (Drag.DropTargetEvent(this, *event)) return true;
        if (event->type() == QEvent::ToolTip) {
            const bool show = ParentShowHint ? viewer_->GetShowHint() : ShowHint;
            if (!show || Hint.isEmpty()) {
                event->ignore();
                return true;
            }
        }
        return QWidget::event(event);
    }, true);
}

TPGImage::TPGImage(QWidget* parent) : QAbstractScrollArea(parent), box_(new TPicBox(this)) {
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    // Qt's default policy would switch the bars by itself; here ArrangePicBox decides that and
    // compares against these policies.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    setFocusPolicy(Qt::StrongFocus);
    color_ = palette().color(QPalette::Button);
    picBoxFrameColor_ = palette().color(QPalette::Dark);
    clockColors_ = {palette().color(QPalette::Dark), palette().color(QPalette::Button)};
    box_->Color = palette().color(QPalette::Button);
    box_->setGeometry(0, 0, 0, 0);
    box_->ViewerMouseDown = [this](void*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { PicBoxMouseDown(b, s, x, y); };
    box_->ViewerMouseMove = [this](void*, Qt::MouseButtons b, Qt::KeyboardModifiers s, int x, int y) { PicBoxMouseMove(b, s, x, y); };
    box_->ViewerMouseUp = [this](void*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { PicBoxMouseUp(b, s, x, y); };
    box_->ViewerPaint = [this](void*, QPainter& painter) { PicBoxPaint(painter); };
    resize(100, 100);
}

// The workers go first (the last member): they read the picture.
TPGImage::~TPGImage() = default;

// Called before the picture is replaced or handed out to be changed. A worker may outlast the
// call, which WaitForPixelGraphic allows for.
void TPGImage::StopWorker() { workers_.Stop(); }

// Makes the next paint decide afresh about a build. Clearing liveBuild_ turns away results still
// on their way, and clearing buildFailed_ permits a new try after a failure. The copy itself stays
// until UpdatePaintPixelGraphic or DiscardPaintPixelGraphic drops it.
void TPGImage::MarkPaintCopyStale() {
    paintCopyStale_ = true;
    liveBuild_ = 0;
    progressReported_ = false;
    buildFailed_ = false;
}

void TPGImage::DiscardPaintPixelGraphic() {
    // The old copy may stay only with a threaded build, where it fills the box until its successor
    // arrives.
    if (!(keepOldPaintCopy_ && useThread_)) paintCopy_.reset();
    MarkPaintCopyStale();
}

// Needed for each picture object that becomes picture_, or its changes would go unnoticed. The
// lambdas look up the viewer's handlers when called, so those may be set or changed later.
void TPGImage::HookPixelGraphicEvents(TPixelGraphic& picture) {
    picture.OnChange = [this](void*) { PixelGraphicChanged(); };
    picture.OnProgressStart = [this](void* sender) {
        if (OnPixelGraphicProgressStart) OnPixelGraphicProgressStart(sender);
    };
    picture.OnProgress = [this](void* sender, int step, int max, bool& abort) {
        if (OnPixelGraphicProgress) OnPixelGraphicProgress(sender, step, max, abort);
    };
    picture.OnProgressEnd = [this](void* sender) {
        if (OnPixelGraphicProgressEnd) OnPixelGraphicProgressEnd(sender);
    };
}

// Stops the worker first, since its job holds a plain pointer to the old picture. Null is allowed
// and leaves the viewer empty.
void TPGImage::ReplacePicture(std::unique_ptr<TPixelGraphic> picture) {
    StopWorker();
    picture_ = std::move(picture);
    DiscardPaintPixelGraphic();
    if (picture_) HookPixelGraphicEvents(*picture_);
    PixelGraphicChanged();
}

void TPGImage::LoadFromFile(const QString& fileName) {
    // Cleared up front and set at the very end, so a load that throws leaves no name behind.
    fileName_.clear();
    if (showHourGlass_) QApplication::setOverrideCursor(Qt::WaitCursor);
    // A copy of the switch, so that setting and restoring Qt's override cursor stay paired even if
    // the switch changes during the load.
    const bool restoreCursor = showHourGlass_;
    // Runs on success and on a throw alike. After a failure picture_ is already empty, and the
    // layout has to follow that.
    const TScopeExit afterwards([&] {
        if (restoreCursor) QApplication::restoreOverrideCursor();
        PixelGraphicChanged();
    });
    StopWorker();
    picture_.reset();
    DiscardPaintPixelGraphic();
    // A name without a file part, such as one ending in a slash, just empties the viewer;
    // fileName_ still takes it.
    if (!fileName.mid(fileName.lastIndexOf('/') + 1).isEmpty()) {
        // Loaded into a local object, so picture_ never holds a half-read picture. The hooks are
        // set after the read, so the load raises none of the viewer's picture events through them.
        auto loaded = std::make_unique<TPixelGraphic>();
        loaded->SetReadWarningAction(readWarningAction_);
        loaded->SetBackGroundColor(backGroundColor_);
        varnelo::LoadFromFile(*loaded, PathOf(fileName));
        HookPixelGraphicEvents(*loaded);
        picture_ = std::move(loaded);
    }
    fileName_ = fileName;
}

void TPGImage::SaveToFile(const QString& fileName) {
    // As in loading, the name returns only after success: an empty picture or a failing write
    // leaves it cleared.
    fileName_.clear();
    if (!picture_ || picture_->GetEmpty())
        throw EPGEmpty({.de = "PixelGraphic ist leer", .en = "PixelGraphic is empty"});
    StopWorker();
    varnelo::SaveToFile(*picture_, PathOf(fileName));
    fileName_ = fileName;
}

void TPGImage::AssignPixelGraphic(const TPixelGraphic* picture) {
    StopWorker();
    std::unique_ptr<TPixelGraphic> copy;
    if (picture != nullptr) {
        // The copy is complete before ReplacePicture lets go of the old picture, so picture may be
        // the viewer's own.
        copy = std::make_unique<TPixelGraphic>();
        copy->Assign(*picture);
    }
    ReplacePicture(std::move(copy));
}

void TPGImage::SetPixelGraphic(std::unique_ptr<TPixelGraphic> picture) {
    // Taken as a new picture, the viewer's own would end up with two owners and be deleted twice;
    // release gives up the second ownership without deleting.
    if (picture && picture.get() == picture_.get()) {
        // The viewer's own picture handed back: it stays, and only its change is announced.
        [[maybe_unused]] TPixelGraphic* own = picture.release();
        PixelGraphicChanged();
        return;
    }
    ReplacePicture(std::move(picture));
}

// To be called before changing the picture directly, so that no build reads it meanwhile. The
// result may be null, stays owned by the viewer, and can be another object than an earlier call
// returned.
TPixelGraphic* TPGImage::WaitForPixelGraphic() {
    StopWorker();
    if (picture_ && workers_.StillRead(picture_.get())) {
        // A worker that did not stop within its bound still reads the picture: the caller
        // changes a copy of it instead.
        auto own = std::make_shared<TPixelGraphic>();
        own->Assign(*picture_);
        HookPixelGraphicEvents(*own);
        picture_ = std::move(own);
    }
    return picture_.get();
}

int TPGImage::ScrollBarExtent() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

// The meeting point for new pictures, changed pictures and display settings. The order matters:
// the size is read after the worker is told to stop, the copy is stale before the layout asks for
// a repaint, and OnPixelGraphicChange comes last, when the layout already fits the new picture.
void TPGImage::PixelGraphicChanged() {
    ++pictureChanges_;
    StopWorker();
    pictureWidth_ = picture_ ? picture_->GetWidth() : 0;
    pictureHeight_ = picture_ ? picture_->GetHeight() : 0;
    const TSize64 size = AutoSizeFor(pictureWidth_, pictureHeight_, GetFrameWidth(), ScrollBarExtent(), ScrollBarExtent(),
                                     {autoSizeMinWidth_, autoSizeMaxWidth_, autoSizeMinHeight_, autoSizeMaxHeight_});
    const int width = static_cast<int>(std::min<std::int64_t>(size.width, 2147483647));
    const int height = static_cast<int>(std::min<std::int64_t>(size.height, 2147483647));
    // Told even with autoSize_ off, so the size here is what the viewer would take. It is capped
    // at the int range, while the resize below also respects Qt's widget limit.
    if (OnNewAutoSize) OnNewAutoSize(this, width, height);
    MarkPaintCopyStale();
    const int widgetWidth = static_cast<int>(std::min<std::int64_t>(width, MaxBoxExtent));
    const int widgetHeight = static_cast<int>(std::min<std::int64_t>(height, MaxBoxExtent));
    if (autoSize_ && (widgetWidth != this->width() || widgetHeight != this->height())) {
        resize(widgetWidth, widgetHeight);
        // An emptied box differs from a fit with positive sides, and the explicit layout is needed
        // because a hidden widget gets its resize event only when shown.
        box_->setGeometry(0, 0, 0, 0);
        ArrangePicBox(true);
    } else {
        // Without force a box of unchanged size keeps the user's scroll position, unless
        // rearrangeAlways_ is set.
        ArrangePicBox(false);
    }
    if (OnPixelGraphicChange) OnPixelGraphicChange(this);
}

TFitInput TPGImage::FitInputNow() const {
    TFitInput in;
    in.pictureWidth = pictureWidth_;
    in.pictureHeight = pictureHeight_;
    // Taken from the outer size, not from the viewport, which visible bars already narrow:
    // FitPicture subtracts the bars itself, and a viewport size would count them twice.
    in.clientWidth = width() - 2 * GetFrameWidth();
    in.clientHeight = height() - 2 * GetFrameHeight();
    in.hScrollBarHeight = in.vScrollBarWidth = ScrollBarExtent();
    in.stretch = stretch_;
    in.zoomFactor = zoomFactor_;
    in.center = center_;
    return in;
}

void TPGImage::ArrangePicBox(bool force) {
    const TFit fit = FitPicture(FitInputNow());
    fit_ = fit;
    if (fit.zoom != actualZoom_) {
        actualZoom_ = fit.zoom;
        if (OnZoomFactorChange) OnZoomFactorChange(this);
    }
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Without AutoScroll the layout is the same, but no bar shows and nothing scrolls.
    const bool hBar = autoScroll_ && fit.hScrollBar, vBar = autoScroll_ && fit.vScrollBar;
    // Ranges and the middle follow the viewport Qt gives, which a style may narrow beyond
    // the bars by a spacing between them and the view.
    const auto middle = [](std::int64_t extent, int view) { return static_cast<int>((extent - view) / 2); };
    bool rearrange = box_->width() != fit.width || box_->height() != fit.height ||
                     (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) != hBar ||
                     (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) != vBar;
    // Position and scroll values count only here, as otherwise a user's scrolling would look like
    // a wrong layout and be undone.
    if (rearrangeAlways_ || force) {
        rearrange = rearrange || box_->x() != fit.left || box_->y() != fit.top;
        const QSize view = viewport()->size();
        if (center_)
            rearrange = rearrange || (hBar && middle(fit.width, view.width()) != h->value()) ||
                        (vBar && middle(fit.height, view.height()) != v->value());
        else
            rearrange = rearrange || h->value() != 0 || v->value() != 0;
    }
    if (rearrange) {
        // Policies and bar values set below can make Qt call scrollContentsBy, and a paint could
        // arrive between them. The flag makes both do nothing until the box has its final place.
        inArrange_ = true;
        const TScopeExit done([this] { inArrange_ = false; });
        setHorizontalScrollBarPolicy(hBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(vBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Read after the policies are set, because switching a bar changes the viewport.
        const QSize view = viewport()->size();
        // With the box at 0, 200 wide, and a view of 84, the range is 0 to 116 and the centred
        // value 58; the box then goes to x -58, as scrolling moves it left.
        h->setRange(0, hBar ? static_cast<int>(std::max<std::int64_t>(0, fit.left + fit.width - view.width())) : 0);
        v->setRange(0, vBar ? static_cast<int>(std::max<std::int64_t>(0, fit.top + fit.height - view.height())) : 0);
        h->setPageStep(std::max(1, view.width()));
        v->setPageStep(std::max(1, view.height()));
        h->setValue(0);
        v->setValue(0);
        if (center_) {
            if (hBar) h->setValue(middle(fit.width, view.width()));
            if (vBar) v->setValue(middle(fit.height, view.height()));
        }
        box_->setGeometry(static_cast<int>(fit.left) - h->value(), static_cast<int>(fit.top) - v->value(),
                          static_cast<int>(fit.width), static_cast<int>(fit.height));
    }
    // Repaints even when the layout stayed, since the picture's pixels may have changed.
    Invalidate();
}

void TPGImage::resizeEvent(QResizeEvent* event) {
    Guarded([&] {
        QAbstractScrollArea::resizeEvent(event);
        box_->setGeometry(0, 0, 0, 0);
        ArrangePicBox(true);
    });
}

// A move lays out again as a resize does: the scroll positions go back to their start.
void TPGImage::moveEvent(QMoveEvent* event) {
    Guarded([&] {
        QAbstractScrollArea::moveEvent(event);
        if (box_->width() == 0 && box_->height() == 0) return;
        box_->setGeometry(0, 0, 0, 0);
        ArrangePicBox(true);
    });
}

void TPGImage::scrollContentsBy(int dx, int dy) {
    // ArrangePicBox places the box itself; scrolling here too would move it twice.
    if (inArrange_) return;
    viewport()->scroll(dx, dy);
}

void TPGImage::wheelEvent(QWheelEvent* event) {
    QPoint delta = event->pixelDelta();
    if (delta.isNull()) {
        // One notch is 120 units: with 3 lines per notch and 20 pixels a line, it scrolls 60
        // pixels. The division rounds to whole notches, so a fine step of 40 units gives 0 and
        // falls back to 40 / 4 = 10 pixels.
        const QPoint steps = event->angleDelta() / 120.0 * QApplication::wheelScrollLines() * 20;
        delta = steps;
        if (delta.isNull()) delta = event->angleDelta() / 4;
    }
    if (event->modifiers() & Qt::ShiftModifier) delta = QPoint(delta.y(), delta.x());
    const QPoint before(horizontalScrollBar()->value(), verticalScrollBar()->value());
    horizontalScrollBar()->setValue(before.x() - delta.x());
    verticalScrollBar()->setValue(before.y() - delta.y());
    // setValue keeps to the bar's range, so at its end nothing moves; the unaccepted event then
    // goes to the parent, which may scroll instead.
    const bool moved = before != QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    event->setAccepted(moved);
}

void TPGImage::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // The native window may exist only from the first show on, and a viewer moved to another
    // window needs its connection there; the old one is cut so that just one window reports.
    QWindow* window = this->window()->windowHandle();
    if (window == nullptr || window == screenWindow_) return;
    if (screenWindow_) disconnect(screenWindow_, &QWindow::screenChanged, this, nullptr);
    screenWindow_ = window;
    connect(window, &QWindow::screenChanged, this, Guard([this] { DisplayChanged(); }));
}

void TPGImage::DisplayChanged() {
    MarkPaintCopyStale();
    Invalidate();
}

void TPGImage::Invalidate() {
    viewport()->update();
    box_->update();
    // Controls that stand transparently on the picture are repainted with it.
    for (QWidget* parent : {static_cast<QWidget*>(this), viewport()})
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (IsTransparentControl(child)) child->update();
}

// Right and Bottom lie one past the last pixel, unlike QRect's own: x 10 with width 50 gives Right
// 60, where QRect::right() is 59.
TEdgeRect TPGImage::BoxRect() const {
    const QRect g = box_->geometry();
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

QColor TPGImage::EffectivePicBoxColor() const { return box_->ParentColor ? color_ : box_->Color; }

// Tells whether Paint is to draw paintCopy_ instead of the picture, and starts a build when the
// copy is stale. True does not mean a copy is there: it may still be on its way or have failed,
// and Paint then shows the frame.
bool TPGImage::UpdatePaintPixelGraphic() {
    const int boxWidth = box_->width(), boxHeight = box_->height();
    // A copy scaled to the box fits one box size only; with smFast or reduceOnLoad_ a new box size
    // does not by itself mark it stale.
    if (stretchMode_ != TStretchMode::smFast && !reduceOnLoad_ && (boxWidth != paintWidth_ || boxHeight != paintHeight_))
        MarkPaintCopyStale();
    TDisplayCopyInput in;
    in.screenBits = ScreenBitsPerPixel();
    in.hasPicture = picture_ != nullptr;
    if (picture_) {
        in.pictureBits = picture_->GetBitsPerPixel();
        in.pictureIdent = picture_->GetPaletteIdent();
    }
    in.stretchMode = stretchMode_;
    in.boxDiffersFromPicture = boxWidth != pictureWidth_ || boxHeight != pictureHeight_;
    in.reduceOnLoad = reduceOnLoad_;
    in.stale = paintCopyStale_;
    in.allow24BitStretch = allow24BitStretch_;
    in.palette8BitSys24BitGraphic = palette8For24_;
    in.palette8BitSys8BitGraphic = palette8For8_;
    const bool needed = DisplayCopyNeeded(in);
    if ((paintCopyStale_ && !(keepOldPaintCopy_ && useThread_)) || !needed) {
        if (paintCopy_) {
            StopWorker();
            paintCopy_.reset();
        }
    }
    if (!needed) return false;
    // A current worker is a build running, or one that has delivered or is delivering.
    if (!paintCopyStale_ && (paintCopy_ || buildFailed_ || workers_.Current() != nullptr)) return true;

    StopWorker();
    if (!(keepOldPaintCopy_ && useThread_)) paintCopy_.reset();
    progressPhase_ = 1;
    progressPercent_ = 0;
    progressReported_ = false;
    const TDisplayCopyPlan plan = PlanDisplayCopy(in);
    const int width = plan.boxSize ? boxWidth : pictureWidth_;
    const int height = plan.boxSize ? boxHeight : pictureHeight_;
    paintWidth_ = width;
    paintHeight_ = height;
    // Cleared before the try, so a failed build is not started again at each paint.
    paintCopyStale_ = false;
    try {
        picture_->CompletePendingDrawing();
        TCreatePaintPGThread::TJob job;
        job.picture = picture_.get();
        job.optimizePalette = plan.optimizePalette;
        if (plan.helpCopy) {
            job.helpCopy = std::make_unique<TPixelGraphic>();
            job.helpCopy->SetSize(width, height, DepthClass::Bits24);
            job.helpCopy->SetStretchMode(stretchMode_);
        }
        job.paintCopy = std::make_unique<TPixelGraphic>();
        TPixelGraphic& copy = *job.paintCopy;
        copy.SetSize(width, height, plan.depth);
        if (plan.standardPalette != TPaletteIdent::pNone) copy.SetPaletteIdent(plan.standardPalette);
        if (plan.copySourcePalette) CopyPaletteFrom(copy, *picture_);
        copy.SetStretchMode(stretchMode_);
        copy.SetDither(dither_);
        copy.SetDitherErrorLimit(ditherErrorLimit_);
        copy.SetDitherErrorLimitAuto(ditherErrorLimitAuto_);
        copy.SetDitherErrorLimitSoft(ditherErrorLimitSoft_);
        copy.SetRGBWeighting(rgbWeighting_);
        const std::uint64_t build = ++buildCounter_;
        auto worker = std::make_unique<TCreatePaintPGThread>(std::move(job), useThread_ ? workers_.Inbox() : nullptr, build);
        TCreatePaintPGThread& started = *worker;
        // Set before the work begins, as without a thread the result can arrive inside DoTheWork
        // and reset it to 0.
        liveBuild_ = build;
        if (!useThread_) {
            worker->OnReady = [this](std::unique_ptr<TPixelGraphic> ready) { PaintPixelGraphicReady(std::move(ready)); };
            worker->OnProgress = [this](int phase, int percent) { PaintProgress(phase, percent); };
        }
        workers_.Take(std::move(worker), picture_, useThread_);
        if (!useThread_) started.DoTheWork();
    } catch (const std::exception&) {
        // No copy can be made: the empty frame shows, without a clock, until the next change.
        buildFailed_ = true;
        liveBuild_ = 0;
    }
    return true;
}

void TPGImage::PaintPixelGraphicReady(std::unique_ptr<TPixelGraphic> copy) {
    // The message can arrive before the thread has ended; joining makes sure it is done with the
    // picture before picture_ may be replaced.
    if (useThread_ && workers_.Current() != nullptr) workers_.Current()->Join();
    if (!copy) {
        buildFailed_ = true;
    } else if (reduceOnLoad_) {
        paintCopy_.reset();
        picture_ = std::move(copy);
        HookPixelGraphicEvents(*picture_);
    } else {
        paintCopy_ = std::move(copy);
    }
    liveBuild_ = 0;
    // Without a thread this runs inside a paint, and an update from there would ask for another.
    if (useThread_) Invalidate();
}

void TPGImage::PaintProgress(int phase, int percent) {
    progressPhase_ = phase;
    progressPercent_ = percent;
    progressReported_ = true;
    if (!progressClockVisible_) return;
    for (const QPoint origin : ClockOrigins(BoxRect(), progress5Clocks_)) viewport()->update(QRect(origin, QSize(15, 15)));
}

bool TPGImage::event(QEvent* event) {
    return Guarded([&]() -> bool {
        if (auto* ready = WorkerEventOf<TPaintReadyEvent>(event)) {
            // If build 3 is dropped and build 4 started, a late message numbered 3 no longer
            // matches liveBuild_ and is thrown away.
            if (ready->Build != 0 && ready->Build == liveBuild_) PaintPixelGraphicReady(std::move(ready->Picture));
            return true;
        }
        if (const auto* progress = WorkerEventOf<TPaintProgressEvent>(event)) {
            if (progress->Build != 0 && progress->Build == liveBuild_) PaintProgress(progress->Phase, progress->Percent);
            return true;
        }
        return QAbstractScrollArea::event(event);
    }, true);
}

void TPGImage::Paint(QPainter& painter, const QRegion& region) {
    if (inArrange_) return;
    const bool useCopy = UpdatePaintPixelGraphic();
    const TPixelGraphic* graphic = useCopy ? paintCopy_.get() : picture_.get();
    if (graphic != nullptr && (graphic->GetEmpty() || graphic->GetWidth() <= 0 || graphic->GetHeight() <= 0)) graphic = nullptr;
    const TEdgeRect box = BoxRect();
    const QSize client = viewport()->size();
    const int cr = client.width(), cb = client.height();
    // With tiling the picture itself covers the client, so the margins are filled only without it
    // or when there is nothing to tile.
    if (tiling_ == TTiling::tNone || graphic == nullptr || box.Right <= box.Left || box.Bottom <= box.Top) {
        if (box.Top > 0) painter.fillRect(QRect(0, 0, cr, box.Top), color_);
        if (box.Bottom < cb) painter.fillRect(QRect(0, box.Bottom, cr, cb - box.Bottom), color_);
        if (box.Left > 0) painter.fillRect(QRect(0, 0, box.Left, cb), color_);
        if (box.Right < cr) painter.fillRect(QRect(box.Right, 0, cr - box.Right, cb), color_);
    }
    if (graphic != nullptr) {
        const TTilePaint how{tiling_, flipHorizontal_, flipVertical_};
        const QRect covered = tiling_ == TTiling::tNone ? QRect(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top)
                                                        : QRect(QPoint(0, 0), client);
        // In device pixels: each takes the picture pixel under its centre, at any ratio.
        const qreal ratio = painter.device()->devicePixelRatioF();
        // Edges are rounded, not widths, so neighbouring areas meet without a gap. At ratio 1.5 an
        // area from 3 to 5 becomes 5 to 8, stored as 5 to 7 because QRect's corner points are
        // inclusive, and the next area starts at 8.
        const auto device = [ratio](int logical) { return static_cast<int>(std::lround(logical * ratio)); };
        const TEdgeRect deviceBox{device(box.Left), device(box.Top), device(box.Right), device(box.Bottom)};
        const QSize deviceClient(device(client.width()), device(client.height()));
        for (const QRect& clip : region) {
            // Drawn into an image of the area first: the desktop floor's drawing cuts a child
            // widget's picture short by the widget's place in its window.
            const QRect area = clip.intersected(covered);
            if (area.isEmpty()) continue;
            const QRect deviceArea(QPoint(device(area.left()), device(area.top())),
                                   QPoint(device(area.left() + area.width()) - 1, device(area.top() + area.height()) - 1));
            // Kept between paints: a fresh image of a whole screen costs more than drawing it.
            const std::size_t pixels = static_cast<std::size_t>(deviceArea.width()) * static_cast<std::size_t>(deviceArea.height());
            if (paintBuffer_.size() < pixels) paintBuffer_.resize(pixels);
            // Wraps paintBuffer_ without owning or copying it, so the buffer must not be resized
            // while the image is in use.
            QImage buffer(reinterpret_cast<uchar*>(paintBuffer_.data()), deviceArea.width(), deviceArea.height(),
                          deviceArea.width() * 4, QImage::Format_RGB32);
            {
                // Its own scope ends this painter before the image is drawn; the shift maps the
                // area's corner to the buffer's origin.
                QPainter tiles(&buffer);
                tiles.translate(-deviceArea.topLeft());
                DrawTiles(tiles, *graphic, deviceBox, deviceClient, deviceArea, how);
            }
            // Set after the tiles are drawn in device pixels; drawImage then maps them one to one
            // onto the screen.
            buffer.setDevicePixelRatio(ratio);
            painter.drawImage(area.topLeft(), buffer);
        }
        // The old copy kept on screen while its successor is built carries the build's clocks.
        if (liveBuild_ != 0 && progressReported_) DrawProgressClock(painter, box);
        return;
    }
    DrawFramedRect(painter, box, picBoxFrameColor_, EffectivePicBoxColor());
    if (!buildFailed_) DrawProgressClock(painter, box);
}

void TPGImage::DrawProgressClock(QPainter& painter, const TEdgeRect& box) const {
    if (!progressClockVisible_) return;
    for (const QPoint origin : ClockOrigins(box, progress5Clocks_)) DrawOneClock(painter, origin, progressPhase_, progressPercent_, clockColors_);
}

bool TPGImage::viewportEvent(QEvent* event) {
    return Guarded([&]() -> bool {
        if (drag_.DropTargetEvent(this, *event)) return true;
        switch (event->type()) {
            case QEvent::Paint: {
                QPainter painter(viewport());
                Paint(painter, static_cast<QPaintEvent*>(event)->region());
                return true;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const QPoint p = mouse->position().toPoint();
                if (drag_.Press(*mouse)) return true;
                if (OnMouseDown) OnMouseDown(this, mouse->button(), mouse->modifiers(), p.x(), p.y());
                if (event->type() == QEvent::MouseButtonDblClick && OnDblClick) OnDblClick(this);
                return true;
            }
            case QEvent::MouseMove: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const QPoint p = mouse->position().toPoint();
                // The drag starts from the viewport, which has the mouse, but handlers see the
                // viewer as sender.
                if (drag_.Move(*viewport(), this, *mouse)) return true;
                // Starts from the viewer's own cursor at each move, so a handler's choice lasts
                // only until the next one.
                QCursor cursor = this->cursor();
                if (OnSetCursor) OnSetCursor(this, cursor);
                viewport()->setCursor(cursor);
                if (OnMouseMove) OnMouseMove(this, mouse->buttons(), mouse->modifiers(), p.x(), p.y());
                return true;
            }
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const QPoint p = mouse->position().toPoint();
                drag_.Release();
                if (OnMouseUp) OnMouseUp(this, mouse->button(), mouse->modifiers(), p.x(), p.y());
                if (mouse->button() == Qt::LeftButton && viewport()->rect().contains(p) && OnClick) OnClick(this);
                return true;
            }
            default: return QAbstractScrollArea::viewportEvent(event);
        }
    }, true);
}

// These settings shape the display copy, so they take the same way as a changed picture: worker
// stopped, copy stale, layout checked again.
void TPGImage::ChangeDisplaySetting() { PixelGraphicChanged(); }

void TPGImage::SetActionMode(TActionMode mode) {
    if (mode == actionMode_) return;
    actionMode_ = mode;
    Invalidate();
}

void TPGImage::SetAllow24BitStretch(bool on) {
    if (on == allow24BitStretch_) return;
    allow24BitStretch_ = on;
    ChangeDisplaySetting();
}

// Has no check for an equal value: switching it on again brings the viewer back to the picture's
// size after a resize.
void TPGImage::SetAutoSize(bool on) {
    autoSize_ = on;
    PixelGraphicChanged();
}

// With autoSize_ off the limit is just stored; the next PixelGraphicChanged uses it.
void TPGImage::ChangeAutoSizeLimit(int& field, int value) {
    if (value == field) return;
    field = value;
    if (autoSize_) PixelGraphicChanged();
}

void TPGImage::SetAutoSizeMaxHeight(int value) { ChangeAutoSizeLimit(autoSizeMaxHeight_, value); }
void TPGImage::SetAutoSizeMinHeight(int value) { ChangeAutoSizeLimit(autoSizeMinHeight_, value); }
void TPGImage::SetAutoSizeMaxWidth(int value) { ChangeAutoSizeLimit(autoSizeMaxWidth_, value); }
void TPGImage::SetAutoSizeMinWidth(int value) { ChangeAutoSizeLimit(autoSizeMinWidth_, value); }

void TPGImage::SetCenter(bool on) {
    if (on == center_) return;
    center_ = on;
    ArrangePicBox(true);
}

void TPGImage::SetColor(const QColor& color) {
    color_ = color;
    Invalidate();
}

void TPGImage::SetDither(bool on) {
    if (on == dither_) return;
    dither_ = on;
    ChangeDisplaySetting();
}

// The error limits have no effect on a copy made without dithering, so nothing is rebuilt then.
void TPGImage::ChangeDitherSetting() {
    if (dither_) PixelGraphicChanged();
}

void TPGImage::SetDitherErrorLimit(std::uint8_t limit) {
    if (limit == ditherErrorLimit_) return;
    ditherErrorLimit_ = limit;
    ChangeDitherSetting();
}

void TPGImage::SetDitherErrorLimitAuto(bool on) {
    if (on == ditherErrorLimitAuto_) return;
    ditherErrorLimitAuto_ = on;
    ChangeDitherSetting();
}

void TPGImage::SetDitherErrorLimitSoft(bool on) {
    if (on == ditherErrorLimitSoft_) return;
    ditherErrorLimitSoft_ = on;
    ChangeDitherSetting();
}

// Flipping and tiling happen while drawing, so the copy stays valid and a repaint is enough.
void TPGImage::SetFlipHorizontal(bool on) {
    if (on == flipHorizontal_) return;
    flipHorizontal_ = on;
    Invalidate();
}

void TPGImage::SetFlipVertical(bool on) {
    if (on == flipVertical_) return;
    flipVertical_ = on;
    Invalidate();
}

void TPGImage::SetPalette8BitSys24BitGraphic(TPaletteIdent ident) {
    if (ident == palette8For24_) return;
    palette8For24_ = ident;
    ChangeDisplaySetting();
}

void TPGImage::SetPalette8BitSys8BitGraphic(TPaletteIdent ident) {
    if (ident == palette8For8_) return;
    palette8For8_ = ident;
    ChangeDisplaySetting();
}

void TPGImage::SetRGBWeighting(bool on) {
    if (on == rgbWeighting_) return;
    rgbWeighting_ = on;
    ChangeDisplaySetting();
}

void TPGImage::SetStretch(TStretch stretch) {
    if (stretch == stretch_) return;
    stretch_ = stretch;
    // Lays out anew without marking the copy stale; UpdatePaintPixelGraphic does that at the next
    // paint where the box size matters.
    ArrangePicBox(true);
}

void TPGImage::SetStretchMode(TStretchMode mode) {
    if (mode == stretchMode_) return;
    stretchMode_ = mode;
    ChangeDisplaySetting();
}

void TPGImage::SetTiling(TTiling tiling) {
    if (tiling == tiling_) return;
    tiling_ = tiling;
    Invalidate();
}

void TPGImage::SetUseThread(bool on) {
    if (on == useThread_) return;
    // Stopped and marked stale before the switch, so that no build started in one mode delivers in
    // the other.
    StopWorker();
    MarkPaintCopyStale();
    useThread_ = on;
    Invalidate();
}

void TPGImage::SetZoomFactor(long double zoom) {
    if (zoom == zoomFactor_) return;
    zoomFactor_ = zoom;
    ArrangePicBox(true);
}

void TPGImage::SetPicBoxColor(const QColor& color) {
    box_->Color = color;
    box_->ParentColor = false;
    Invalidate();
}

void TPGImage::SetPicBoxParentColor(bool on) {
    box_->ParentColor = on;
    Invalidate();
}

void TPGImage::SetPicBoxCursor(const QCursor& cursor) {
    picBoxCursor_ = cursor;
    UpdateBoxCursor();
}

void TPGImage::SetPicBoxHint(const QString& hint) {
    box_->Hint = hint;
    ApplyBoxHint();
}

void TPGImage::SetPicBoxParentShowHint(bool on) {
    box_->ParentShowHint = on;
    if (on) box_->ShowHint = GetShowHint();
    ApplyBoxHint();
}

void TPGImage::SetPicBoxShowHint(bool on) {
    box_->ShowHint = on;
    box_->ParentShowHint = false;
    ApplyBoxHint();
}

void TPGImage::SetShowHint(bool on) {
    showHint_ = on;
    parentShowHint_ = false;
    if (box_->ParentShowHint) box_->ShowHint = on;
    ApplyBoxHint();
}

bool TPGImage::GetShowHint() const {
    if (!parentShowHint_) return showHint_;
    // Qt shows every widget's tool tip: only a viewer this one stands on can say otherwise.
    QWidget* parent = parentWidget();
    // A child stands either on the viewer itself or on its viewport, hence the one step further
    // up. The check below turns down a viewer reached through some other widget, and the answer is
    // then true.
    if (parent != nullptr && dynamic_cast<TPGImage*>(parent) == nullptr) parent = parent->parentWidget();
    const auto* viewer = dynamic_cast<const TPGImage*>(parent);
    if (viewer == nullptr || (viewer != parentWidget() && viewer->viewport() != parentWidget())) return true;
    return viewer->GetShowHint();
}

void TPGImage::SetParentShowHint(bool on) {
    parentShowHint_ = on;
    if (box_->ParentShowHint) box_->ShowHint = GetShowHint();
    ApplyBoxHint();
}

void TPGImage::SetAutoScroll(bool on) {
    if (on == autoScroll_) return;
    autoScroll_ = on;
    ArrangePicBox(true);
}

void TPGImage::contextMenuEvent(QContextMenuEvent* event) {
    // Also reached from the box when the box has no menu of its own.
    if (!popupMenu_) return QAbstractScrollArea::contextMenuEvent(event);
    popupMenu_->popup(event->globalPos());
    event->accept();
}

// Whether the tip shows is decided when it is asked for (the box's event), as the parent's
// switch may have changed since.
void TPGImage::ApplyBoxHint() { box_->setToolTip(box_->Hint); }


}  // namespace varnelo

// display.cpp: the screen memory, and the widget that shows its rows 26-265 scaled by the
// largest whole factor that fits, centred on black.
#include "platform/display.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/qt_bridge.h"

namespace kestrel::platform {
namespace {

// Drawing code writes pixels straight into screenMemory between beginDraw and endDraw. endDraw
// then copies the shown rows into shownFrame under shownMutex and queues a repaint, and the view
// scales that copy, so painting reads finished frames and not the memory being drawn.
// createScreenView must come first, because openDisplay needs the view and endDraw returns early
// without a frame.
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr int kFirstShownRow = 26;
constexpr int kShownRows = 240;
constexpr int kDefaultScale = 2;

uint16_t screenMemory[kScreenHeight][kScreenWidth];
std::atomic<bool> displayOpen{false};
std::atomic<bool> displayGivenUp{false};

std::mutex shownMutex;
QImage shownFrame;  // the drawn area as last handed over
std::atomic<bool> repaintPending{false};

class ScreenView : public QWidget {
public:
    explicit ScreenView(QWidget* parent) : QWidget(parent) {
        // With this attribute Qt does not clear the background, so paintEvent must cover every
        // pixel itself, hence its black fill.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(kScreenWidth, kShownRows);
    }
    QSize sizeHint() const override { return {kScreenWidth * kDefaultScale, kShownRows * kDefaultScale}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // Whole division keeps the pixels even: a 700 x 500 view gives min(2, 2) = 2, a 480 x 480
        // picture at (110, 10). The floor of 1 prevents an empty picture in a smaller view.
        int scale = std::max(1, std::min(width() / kScreenWidth, height() / kShownRows));
        QRect target((width() - kScreenWidth * scale) / 2, (height() - kShownRows * scale) / 2,
                     kScreenWidth * scale, kShownRows * scale);
        std::lock_guard lock(shownMutex);
        if (!shownFrame.isNull()) painter.drawImage(target, shownFrame);
    }
};

QPointer<ScreenView> view;

}  // namespace

QWidget* createScreenView(QWidget* parent) {
    view = new ScreenView(parent);
    std::lock_guard lock(shownMutex);
    shownFrame = QImage(kScreenWidth, kShownRows, QImage::Format_RGB16);
    shownFrame.fill(Qt::black);
    return view;
}

int openDisplay(Window* window) {
    if (!window || !view || view->window() != toWidget(window)) return 0;
    // Opening also ends an earlier suspendDisplay; otherwise beginDraw would still return null.
    displayGivenUp = false;
    displayOpen = true;
    return 1;
}

void closeDisplay() { displayOpen = false; }

ScreenFormat screenFormat() {
    return {kScreenWidth, kScreenHeight, 2, kScreenWidth * 2, 16, kDirect565};
}

uint8_t* beginDraw() {
    if (!displayOpen || displayGivenUp) return nullptr;
    return reinterpret_cast<uint8_t*>(screenMemory);
}

void endDraw() {
    {
        std::lock_guard lock(shownMutex);
        if (shownFrame.isNull()) return;
        for (int row = 0; row < kShownRows; ++row)
            std::memcpy(shownFrame.scanLine(row), screenMemory[kFirstShownRow + row], kScreenWidth * 2);
    }
    // One repaint at a time is enough: it shows whatever frame is newest by then.
    if (repaintPending.exchange(true)) return;
    QMetaObject::invokeMethod(
        qApp, [] {
            // Cleared before the paint runs, so a frame handed over from here on queues a repaint
            // of its own.
            repaintPending = false;
            if (view) view->update();
        },
        Qt::QueuedConnection);
}

void suspendDisplay() { displayGivenUp = true; }
void resumeDisplay() { displayGivenUp = false; }

}  // namespace kestrel::platform

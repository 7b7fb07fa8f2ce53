/*
 * Finds the largest JPEG below the system's background folder, decodes it once and derives each
 * requested size from it by scaling and cutting out the middle. Both the original and the finished
 * sizes stay in function-local statics, so the two converting functions work from the same cached
 * pixels. The first request for a size bears the whole cost and belongs outside timed code.
 * Without a readable picture the process ends with status 1.
 */
#include "bench/Photograph.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <opencv2/imgproc.hpp>
#include <utility>

namespace bench {

namespace {

// The largest JPEG of the desktop backgrounds.
cv::Mat LoadLargestBackground() {
    QString best;
    qint64 bestSize = 0;
    QDirIterator it("/usr/share/backgrounds", {"*.jpg", "*.jpeg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Compares file sizes in bytes, not dimensions. Of equally large files the first one met
        // stays.
        if (info.size() > bestSize) bestSize = info.size(), best = info.filePath();
    }
    QImage image;
    if (best.isEmpty() || !image.load(best)) {
        std::fprintf(stderr, "No JPEG picture under /usr/share/backgrounds (package mate-backgrounds)\n");
        std::exit(1);
    }
    image = image.convertToFormat(QImage::Format_BGR888);
    // Borrows the buffer of image and takes over its row length, since Qt pads rows to four bytes:
    // 1001 pixels are 3003 bytes, stored as 3004. The clone returned below is needed because image
    // dies with this function.
    cv::Mat view(image.height(), image.width(), CV_8UC3, image.bits(), static_cast<std::size_t>(image.bytesPerLine()));
    std::fprintf(stderr, "photograph: %s (%dx%d)\n", best.toLocal8Bit().constData(), image.width(), image.height());
    return view.clone();
}

}  // namespace

const cv::Mat& Photograph(int width, int height) {
    static const cv::Mat original = LoadLargestBackground();
    static std::map<std::pair<int, int>, cv::Mat> made;
    // A new size gets an empty matrix here, which marks it as not made yet. Later insertions into
    // a std::map leave references valid, so callers may keep the result.
    cv::Mat& m = made[{width, height}];
    if (m.empty()) {
        // Scaled to cover the size, then the middle cut out.
        const double scale = std::max(double(width) / original.cols, double(height) / original.rows);
        // A 4000x3000 original asked for 3000x2000 has the scales 0.75 and 0.667; the larger gives
        // 3000x2250, and 125 rows go at the top and at the bottom. The outer max keeps rounding
        // from leaving a side too short for the cut.
        const int w = std::max(width, int(original.cols * scale + 0.5)), h = std::max(height, int(original.rows * scale + 0.5));
        cv::Mat covered;
        cv::resize(original, covered, cv::Size(w, h), 0, 0, cv::INTER_CUBIC);
        m = covered(cv::Rect((w - width) / 2, (h - height) / 2, width, height)).clone();
    }
    return m;
}

void PhotographInto(varnelo::TPixelGraphic& picture, int width, int height) {
    const cv::Mat& mat = Photograph(width, height);
    picture.SetSize(width, height, varnelo::DepthClass::Bits24);
    for (int y = 0; y < height; ++y) std::memcpy(picture.ScanLine(y).data(), mat.ptr(y), 3 * std::size_t(width));
}

QImage PhotographAsQImage(int width, int height) {
    const cv::Mat& mat = Photograph(width, height);
    // The inner image merely wraps the cached pixels; the conversion returns one that owns its
    // own.
    return QImage(mat.data, width, height, int(mat.step), QImage::Format_BGR888).convertToFormat(QImage::Format_RGB32);
}

}  // namespace bench

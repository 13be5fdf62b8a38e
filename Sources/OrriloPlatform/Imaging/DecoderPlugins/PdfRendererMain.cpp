// orrilo-pdf-renderer: renders the first page of the PDF on standard input for the image loader,
// in a process of its own so that a page that never finishes drawing can be abandoned by ending
// the process. Arguments: the bounding width and height in pixels (0 0: the full page) and the
// largest pixel count. Output on standard output: the page size in points (two doubles), the image
// width and height (two 32-bit integers) and its pixels (ARGB32 premultiplied, rows without
// padding), all in host byte order. Exit status 0 with output, 1 without.

#include "OrriloPlatform/Files/DescriptorWrite.h"
#include "OrriloPlatform/Imaging/PdfPageRendering.h"

#include <QFile>
#include <QImage>
#include <poppler-qt6.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr double fullSizeDotsPerInch = 144;
constexpr int longestSidePixels = 8192;
// Address space for poppler's own allocations beyond the page image. AddressSanitizer reserves
// terabytes of it for itself: a build under it goes without the limit.
constexpr rlim_t addressSpaceLimit = rlim_t(3) * 1024 * 1024 * 1024;

bool writeAll(const void* data, size_t size)
{
    return DescriptorWrite::writeAll(STDOUT_FILENO, static_cast<const char*>(data), size) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Ends with the application, never outlives it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 1;
#ifndef __SANITIZE_ADDRESS__
    const rlimit limit{addressSpaceLimit, addressSpaceLimit};
    ::setrlimit(RLIMIT_AS, &limit);
#endif
    if (argc != 4)
        return 1;
    const int boundingWidth = std::atoi(argv[1]);
    const int boundingHeight = std::atoi(argv[2]);
    const double pixelLimit = std::strtod(argv[3], nullptr);

    Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    QFile input;
    if (!input.open(STDIN_FILENO, QIODevice::ReadOnly))
        return 1;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&input);
    if (!document || document->isLocked() || document->numPages() < 1)
        return 1;
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return 1;
    const QSizeF points = page->pageSizeF();
    if (!(points.width() > 0) || !(points.height() > 0) || !std::isfinite(points.width() * points.height()))
        return 1;

    double dotsPerInch =
        std::min(fullSizeDotsPerInch, longestSidePixels * 72.0 / std::max(points.width(), points.height()));
    if (boundingWidth > 0 && boundingHeight > 0)
        dotsPerInch = std::min(
            dotsPerInch, std::min(boundingWidth * 72.0 / points.width(), boundingHeight * 72.0 / points.height()));
    // Within the pixel limit.
    dotsPerInch = std::min(dotsPerInch, std::sqrt(pixelLimit / (points.width() / 72.0 * points.height() / 72.0)));
    if (!(dotsPerInch > 0))
        return 1;

    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setPaperColor(Qt::white);
    QImage image = page->renderToImage(dotsPerInch, dotsPerInch);
    if (image.isNull())
        return 1;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const PdfPageRendering::Header header{points.width(), points.height(), uint32_t(image.width()),
                                          uint32_t(image.height())};
    if (!writeAll(&header, sizeof header))
        return 1;
    for (int row = 0; row < image.height(); ++row)
        if (!writeAll(image.constScanLine(row), size_t(image.width()) * 4))
            return 1;
    return 0;
}

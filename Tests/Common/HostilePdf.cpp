/*
 * Builds a small PDF by hand. The objects are collected as text in number order, then written out
 * one by one while their byte offsets are recorded, so the cross-reference table and the trailer
 * can point at them. The catalog, page tree, page and page content are objects 1 to 4, and the
 * forms follow from 5, each naming the next.
 */
#include "HostilePdf.h"

#include <QList>

QByteArray nestedFormsPdf(int levels, int fanOut)
{
    QList<QByteArray> objects;
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // Objects are numbered by their position in the list plus one, so the first form, appended
    // after the four fixed objects, becomes number 5.
    const int firstForm = 5;
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /F "
                   + QByteArray::number(firstForm) + " 0 R >> >> /Contents 4 0 R >>");
    // Draws the form the page's resources name F, which is object 5.
    const QByteArray pageContent = "/F Do\n";
    objects.append("<< /Length " + QByteArray::number(pageContent.size()) + " >>\nstream\n" + pageContent
                   + "endstream");
    for (int level = 0; level < levels; ++level) {
        // Only the deepest form paints; each earlier one draws its child fanOut times. With levels
        // 3 and fanOut 10, the page draws form 5 once, form 5 draws form 6 ten times, and each of
        // those draws form 7 ten times: 100 fills.
        const bool last = level == levels - 1;
        const QByteArray content =
            last ? QByteArray("0.2 0.4 0.8 rg 0 0 200 200 re f\n") : QByteArray("/F Do ").repeated(fanOut) + "\n";
        const QByteArray resources =
            last ? QByteArray()
                 : "/Resources << /XObject << /F " + QByteArray::number(firstForm + level + 1) + " 0 R >> >> ";
        // Each /Length is taken from the actual content bytes, so it matches what follows
        // "stream\n".
        objects.append("<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] " + resources + "/Length "
                       + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at its "N 0 obj" line,
        // which is where the xref table must point.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The entry count includes the free entry for object 0, which is written first.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the offset of the "xref" keyword, recorded before the table was appended.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

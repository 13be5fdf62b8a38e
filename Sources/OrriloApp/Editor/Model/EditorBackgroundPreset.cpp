/*
 * The preset table is one function-local static, built on first use and shared by every lookup.
 * gradients() and solids() filter it in table order, and withID() falls back to its first entry.
 * Drawing goes through resolvedColors(), which pads empty or single-colour presets to two colours,
 * so gradientFill() always has at least two stops.
 */
#include "Editor/Model/EditorBackgroundPreset.h"

namespace {

// Components run from 0 to 1.
QColor rgb(double red, double green, double blue) { return QColor::fromRgbF(float(red), float(green), float(blue)); }

} // namespace

const QList<EditorBackgroundPreset>& EditorBackgroundPreset::all()
{
    // Initialised once on first call, so the references handed out stay valid for the rest of the
    // program.
    static const QList<EditorBackgroundPreset> presets{
        {0, {rgb(0.73, 0.78, 0.98), rgb(0.62, 0.41, 0.72)}},
        {1, {rgb(0.77, 0.79, 0.90), rgb(0.89, 0.62, 0.66)}},
        {2, {rgb(0.67, 0.30, 0.96), rgb(0.27, 0.79, 0.96)}},
        {3, {rgb(0.14, 0.51, 0.69), rgb(0.45, 0.81, 0.78)}},
        {4, {rgb(0.71, 0.61, 0.82), rgb(0.84, 0.69, 0.86)}},
        {5, {rgb(0.85, 0.72, 0.84), rgb(0.91, 0.88, 0.79)}},
        {6, {rgb(0.51, 0.86, 0.84), rgb(0.61, 0.79, 0.88)}},
        {7, {rgb(0.94, 0.52, 0.63), rgb(0.76, 0.42, 0.56)}},
        {8, {rgb(0.95, 0.82, 0.69), rgb(0.90, 0.66, 0.70)}},
        {9, {rgb(0.23, 0.35, 0.45), rgb(0.37, 0.56, 0.70)}},
        {100, {rgb(1, 1, 1)}},
        {101, {rgb(0.95, 0.95, 0.97)}},
        {102, {rgb(0.88, 0.89, 0.92)}},
        {103, {rgb(0.82, 0.87, 0.95)}},
        {104, {rgb(0.96, 0.93, 0.88)}},
        {105, {rgb(0, 0, 0)}},
    };
    return presets;
}

QList<EditorBackgroundPreset> EditorBackgroundPreset::gradients()
{
    QList<EditorBackgroundPreset> list;
    for (const EditorBackgroundPreset& preset : all())
        if (!preset.isSolid())
            list.append(preset);
    return list;
}

QList<EditorBackgroundPreset> EditorBackgroundPreset::solids()
{
    QList<EditorBackgroundPreset> list;
    for (const EditorBackgroundPreset& preset : all())
        if (preset.isSolid())
            list.append(preset);
    return list;
}

const EditorBackgroundPreset& EditorBackgroundPreset::withID(int id)
{
    for (const EditorBackgroundPreset& preset : all())
        if (preset.id == id)
            return preset;
    // An unknown id yields the table's first entry, the gradient with id 0.
    return all().first();
}

QList<QColor> EditorBackgroundPreset::resolvedColors() const
{
    // Two entries, so gradientFill() never divides by zero.
    if (colors.isEmpty())
        return {Qt::white, Qt::white};
    if (colors.size() == 1)
        return {colors.first(), colors.first()};
    return colors;
}

QLinearGradient EditorBackgroundPreset::gradientFill(const QRectF& rect) const
{
    // The gradient line runs along the diagonal, so the colours change along it and stay constant
    // across it.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setSpread(QGradient::PadSpread);
    const QList<QColor> stops = resolvedColors();
    for (qsizetype index = 0; index < stops.size(); ++index)
        gradient.setColorAt(double(index) / double(stops.size() - 1), stops[index]);
    return gradient;
}

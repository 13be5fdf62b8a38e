/*
 * Shows a modal Qt file dialog built from a Request and returns the chosen path. If a test chooser
 * has been installed, that function answers instead and no dialog opens. The chooser lives in a
 * function-local static, so it stays in place until replaced. Setting an empty Chooser brings the
 * dialog back.
 */
#include "OrriloPlatform/Windows/OpenPanel.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace {

OpenPanel::Chooser& overrideChooser()
{
    static OpenPanel::Chooser chooser;
    return chooser;
}

} // namespace

void OpenPanel::setChooserForTesting(Chooser chooser) { overrideChooser() = std::move(chooser); }

std::optional<QString> OpenPanel::run(const Request& request)
{
    if (overrideChooser())
        return overrideChooser()(request);

    QFileDialog dialog;
    // With no title, the message doubles as the window title.
    dialog.setWindowTitle(request.title.isEmpty() ? request.message : request.title);
    if (!request.message.isEmpty())
        dialog.setLabelText(QFileDialog::LookIn, request.message);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.setDirectory(request.startFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
                                                      : request.startFolder);
    if (request.choosesFolders) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!request.allowedExtensions.isEmpty()) {
            QStringList patterns;
            for (const QString& extension : request.allowedExtensions)
                patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
            dialog.setNameFilter(QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
        }
    }
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // A cancelled dialog, or one that was accepted with nothing selected, gives no path. Otherwise
    // the first selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

/*
 * Joins GridExporter, which knows nothing of windows, to the screen. ExportGridAsCsv hands it a
 * file chooser and an error box, sets the kind that names the file, and returns the exporter's 1
 * or 0.
 */
#include "trade/ExportGrid.h"

#include "platform/MessageBox.h"

#include <QFileDialog>

namespace trade {

std::optional<std::string> ChooseCsvFile(QWidget* parent, const std::string& proposed)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets one: "orders" is saved as "orders.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilter(QStringLiteral("CSV Files (*.csv)"));
    dialog.selectFile(QString::fromStdString(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

int ExportGridAsCsv(QWidget* parent, const gridkit::GridModel& grid, int kind, GridExporter::ChooseFile choose)
{
    // Filled in before the exporter is built, because an exporter with an empty chooser returns 0
    // without asking for a file.
    if (!choose)
        choose = [parent](const std::string& proposed) { return ChooseCsvFile(parent, proposed); };
    GridExporter exporter(std::move(choose), [parent](const std::string& error) {
        platform::MessageBox(parent, QString::fromStdString(error), QStringLiteral("提示"),
                             platform::MB_OK | platform::MB_ICONERROR);
    });
    exporter.SetKind(kind);
    return exporter.BuildCsv(grid);
}

} // namespace trade

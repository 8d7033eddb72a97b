#include "trade/ExportGrid.h"

#include "platform/MessageBox.h"
#include "trade/GridExporter.h"

#include <QFileDialog>

namespace trade {

int ExportGridAsCsv(QWidget* parent, const gridkit::GridModel& grid, int kind)
{
    GridExporter exporter(
        [parent](const std::string& proposed) -> std::optional<std::string> {
            QFileDialog dialog(parent);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("csv"));
            dialog.setNameFilter(QStringLiteral("CSV Files (*.csv)"));
            dialog.selectFile(QString::fromStdString(proposed));
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles().first().toStdString();
        },
        [parent](const std::string& error) {
            platform::MessageBox(parent, QString::fromStdString(error), QStringLiteral("提示"),
                                 platform::MB_OK | platform::MB_ICONERROR);
        });
    exporter.SetKind(kind);
    return exporter.BuildCsv(grid);
}

} // namespace trade

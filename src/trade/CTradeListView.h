#pragma once
// The frame every trading list view shares: title strip, group box, the
// list grid, the query and "导出" buttons, their layout and background, and
// the cycle that turns the view's records into rows. A view reaches the
// controller only through its receiver: registered with the controller, it
// gets the post callback and the answers delivered to it.
#include "common/PkRgTransView.h"
#include "controls/DialogFontScaler.h"
#include "platform/MessageWindow.h"
#include "trade/CTradeListGrid.h"
#include "trade/GridExporter.h"
#include "trade/TradeListFill.h"
#include "trade/TemplateControls.h"

#include <QWidget>

class CxStatic;
class QGroupBox;
class QFrame;
class QPushButton;

namespace trade {

class CTradeListView : public QWidget, public platform::MessageWindow, public IPkRgTransView {
    Q_OBJECT
public:
    ~CTradeListView() override;

    CTradeListGrid& Grid() { return *grid_; }
    QPushButton* QueryButton() const { return query_; }
    QPushButton* ExportButton() const { return export_; }
    CxStatic* TitleStrip() const { return title_; }
    bool Shown() const { return shown_; }

    // The file chooser of "导出" (the save dialog unless replaced, as tests do).
    void SetExportChooser(GridExporter::ChooseFile choose) { choose_ = std::move(choose); }
    // "导出": 1 when the file was written.
    int Export();

    bool AcceptPack(const INTER_PACK* message) final;

protected:
    // Builds the controls of template `templateId` (`special` makes the
    // view's own kinds), lays them out at 96 pixels per inch and puts the
    // grid in place of 1014.
    CTradeListView(TradeGridKind grid, int templateId, const char* title, int exportKind, QWidget* parent,
                   QSize minimum = {450, 300}, const ControlMaker& special = {});

    // The view's own parts.
    virtual bool AcceptAnswer(const INTER_PACK* message) const = 0;
    virtual void TakeAnswer(INTER_PACK& message) = 0;
    virtual TradeListRows Rows() const = 0;
    virtual void OnQuery() = 0;
    virtual void OnActivate() {}
    virtual void OnFirstDisplay() {}
    // A login after the first display.
    virtual void OnLogin() = 0;

    // The grid emptied to its placeholder row.
    void ResetGrid();

    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Layout();

    controls::DialogFontScaler scaler_;
    CTradeListGrid* grid_ = nullptr;
    CxStatic* title_;
    QFrame* line_;
    QGroupBox* group_;
    QPushButton* query_;
    QPushButton* export_;
    int exportKind_;
    QSize minimum_;
    bool shown_ = false;
    GridExporter::ChooseFile choose_;
};

} // namespace trade

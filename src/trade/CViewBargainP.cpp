/*
 * Shows the day's deals, with a caption above the list; an answer that the model takes leads to a
 * posted grid fill.
 */
#include "trade/CViewBargainP.h"

#include "controls/CxStatic.h"
#include "controls/DialogTemplate.h"
#include "controls/StaticStyle.h"
#include "trade/TradeMessages.h"
#include "trade/TradeTemplates.h"

#include <QPushButton>

namespace trade {

namespace {

// A free function, because the base constructor calls it before this view's members exist. Null
// leaves the item to the template's ordinary controls.
QWidget* MakeCaption(const controls::DialogItemTemplate& item, QWidget* parent)
{
    return item.id == 1032 ? new CxStatic(item.title, parent, controls::SS_CENTERIMAGE) : nullptr;
}

} // namespace

CViewBargainP::CViewBargainP(QWidget* parent) : CTradeListView(TradeGridKind::Bargain, kBargainTemplateId, " 当日成交 ", ExportBargain, parent, {450, 300}, MakeCaption)
{
    caption_ = FindControlAs<CxStatic>(this, 1032);
    caption_->SetText(QStringLiteral(" 当日成交列表 "));
    caption_->SetTextColor(0x000000);
    caption_->SetFont(QStringLiteral("宋体"), 12, 700);
    caption_->SetTransparent(true);
}

void CViewBargainP::Reset(bool reset)
{
    // Only the grid is emptied; the model keeps its records.
    if (reset)
        ResetGrid();
}

void CViewBargainP::TakeAnswer(INTER_PACK& message)
{
    if (model_.TakeAnswer(message))
        PostMessage(UM_GRID_FILL);
}

} // namespace trade

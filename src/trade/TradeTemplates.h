#pragma once
// The dialog templates of the trading form views: their controls' ids,
// classes, texts, styles and places in dialog units. The views create one
// widget per item, in item order and with the item's id, and let a
// DialogFontScaler place them at 96 pixels per inch.
namespace controls {
class DialogTemplateTable;
}

namespace trade {

inline constexpr int kConsignTemplateId = 1060;
inline constexpr int kReConsignTemplateId = 1067;
inline constexpr int kConsignInQueryTemplateId = 1062;
inline constexpr int kBargainTemplateId = 1063;
inline constexpr int kBargainHistoryTemplateId = 1064;
inline constexpr int kPurchaseOrderTemplateId = 1066;
inline constexpr int kOrderTemplateId = 1069;
inline constexpr int kPasswordTemplateId = 110;
inline constexpr int kLockScreenTemplateId = 115;

// Window style bits the templates' items carry.
inline constexpr unsigned kWsVisible = 0x10000000;
inline constexpr unsigned kWsChild = 0x40000000;
inline constexpr unsigned kWsTabStop = 0x00010000;
inline constexpr unsigned kBsPushButton = 0x0;
inline constexpr unsigned kBsGroupBox = 0x7;
inline constexpr unsigned kEsAutoHScroll = 0x80;
inline constexpr unsigned kEsReadOnly = 0x800;
inline constexpr unsigned kEsPassword = 0x20;
inline constexpr unsigned kSsCenterImage = 0x200;
inline constexpr unsigned kSsEtchedHorz = 0x10;
inline constexpr unsigned kSsSunken = 0x1000;

// The templates, added to the program's table once.
const controls::DialogTemplateTable* TradeTemplates();

} // namespace trade

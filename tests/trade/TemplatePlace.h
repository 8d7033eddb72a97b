#pragma once
// Where a template item lands once the scaler has laid it out at 96 pixels
// per inch: what the views' layout tests compare the controls against.
#include "controls/DialogFontScaler.h"
#include "controls/DialogTemplate.h"
#include "trade/TradeTemplates.h"

#include <QRect>

#include <gtest/gtest.h>

inline QRect TemplatePlace(int templateId, int id)
{
    const controls::DialogTemplate* t = trade::TradeTemplates()->Find(templateId);
    if (!t) {
        ADD_FAILURE() << "no template " << templateId;
        return {};
    }
    const controls::DialogBaseUnits units = controls::MeasureDialogBaseUnits(controls::DialogTemplateQFont(*t, 96.0));
    for (const controls::DialogItemTemplate& item : t->items)
        if (static_cast<int>(item.id) == id)
            return controls::DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, units);
    ADD_FAILURE() << "no item " << id << " in template " << templateId;
    return {};
}

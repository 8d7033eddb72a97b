#pragma once
// Covers the trade part while the screen is locked and asks for the trading
// password of the logged-in account. The right password sends the unlock to
// the controller; a wrong one leaves the screen locked.
#include "common/PkRgTransView.h"
#include "controls/DialogFontScaler.h"
#include "platform/MessageWindow.h"

#include <QFont>
#include <QWidget>

class CPromptEdit;
class QPushButton;

class CViewLockScreen : public QWidget, public platform::MessageWindow, public IPkRgTransView {
public:
    explicit CViewLockScreen(QWidget* parent = nullptr);
    ~CViewLockScreen() override;

    bool AcceptPack(const INTER_PACK* message) override;
    void OnUnlock();

    CPromptEdit* PasswordEdit() const { return m_edit; }
    QPushButton* UnlockButton() const { return m_unlock; }

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void Layout();
    void ClearEdit();

    CPromptEdit* m_edit = nullptr;
    QPushButton* m_unlock = nullptr;
    QFont m_font;
    controls::DialogFontScaler m_scaler;
};

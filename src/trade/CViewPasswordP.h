#pragma once
// The trading view that changes the trading password (function 201). A
// successful change is told to the controller with IPCS_PASS_CHANGE before
// the success box, so every trading view and the screen lock use the new
// password from then on.
#include "common/PkRgTransView.h"
#include "controls/DialogFontScaler.h"
#include "platform/MessageWindow.h"
#include "trade/PasswordChangeModel.h"

#include <QWidget>

class CxStatic;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QFrame;

class CViewPasswordP : public QWidget, public platform::MessageWindow, public IPkRgTransView {
public:
    explicit CViewPasswordP(QWidget* parent = nullptr);
    ~CViewPasswordP() override;

    bool AcceptPack(const INTER_PACK* message) override;
    void OnChangePassword();

    QLineEdit* OldEdit() const { return m_old; }
    QLineEdit* NewEdit() const { return m_new; }
    QLineEdit* ConfirmEdit() const { return m_confirm; }
    QPushButton* ChangeButton() const { return m_change; }
    const PasswordChangeModel& Model() const { return m_model; }

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void ProcessAnswers();
    void ClearEdits();
    void Layout();

    PasswordChangeModel m_model;
    CxStatic* m_title = nullptr;
    QFrame* m_line = nullptr;
    QGroupBox* m_group = nullptr;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_change = nullptr;
    controls::DialogFontScaler m_scaler;
};

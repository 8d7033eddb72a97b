#pragma once
// The user-agreement dialog: the acceptance box, 同意 and 拒绝, and the
// agreement worker's result. After a failure it shows the server's error
// number and text, and both buttons work again.
#include "controls/DialogFontScaler.h"
#include "login/AgreementWorker.h"
#include "platform/MessageWindow.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class CDlgSign : public QDialog, public platform::MessageWindow, public AgreementWorker {
public:
    enum : unsigned { UM_SIGN_RESULT = platform::WM_USER + 1 };

    CDlgSign(IProtocol* protocol, INetTrans** tradeConnection, INetThread* tradeThread, QWidget* parent = nullptr);
    ~CDlgSign() override;

    int DoModal(); // IDOK or IDCANCEL

    void OnAcceptCheck();
    void OnAgree();

    QCheckBox* AcceptBox() const { return m_accept; }
    QPushButton* AgreeButton() const { return m_agree; }
    QPushButton* RefuseButton() const { return m_refuse; }

    // The message shown for a result (empty for success).
    QString ResultText(int result) const;

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void PostSignResult(int result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnSignResult(int result);

    controls::DialogFontScaler m_scaler;
    QPlainTextEdit* m_text = nullptr;
    QCheckBox* m_accept = nullptr;
    QPushButton* m_agree = nullptr;
    QPushButton* m_refuse = nullptr;
};

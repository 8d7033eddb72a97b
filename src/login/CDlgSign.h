#pragma once
// The user-agreement dialog: the acceptance box, 同意 and 拒绝, and the
// agreement worker's result, which the dialog holds and listens to. After a
// failure it shows the server's error number and text, and both buttons work
// again.
#include "controls/DialogFontScaler.h"
#include "login/AgreementWorker.h"
#include "platform/MessageWindow.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class CDlgSign : public QDialog, public platform::MessageWindow, private AgreementListener {
public:
    enum : unsigned { UM_SIGN_RESULT = platform::WM_USER + 1 };

    CDlgSign(IProtocol* protocol, INetTrans** tradeConnection, INetThread* tradeThread, QWidget* parent = nullptr);
    ~CDlgSign() override;

    int DoModal(); // IDOK or IDCANCEL

    void OnAcceptCheck();
    void OnAgree();

    // The worker behind the dialog.
    AgreementWorker& Worker() { return m_worker; }
    const AgreementWorker& Worker() const { return m_worker; }
    void SetCredentials(const std::string& fundAccount, const std::string& password)
    {
        m_worker.SetCredentials(fundAccount, password);
    }
    // The trade socket thread's check of an answer (nonzero: the worker is woken).
    int OnSignAnswer(const NET_PACK_PARSE* records, int count) { return m_worker.OnSignAnswer(records, count); }

    QCheckBox* AcceptBox() const { return m_accept; }
    QPushButton* AgreeButton() const { return m_agree; }
    QPushButton* RefuseButton() const { return m_refuse; }

    // The message shown for a result (empty for success).
    QString ResultText(int result) const;

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // AgreementListener, worker thread.
    void PostSignResult(int result) override;
    void OnSignResult(int result);

    controls::DialogFontScaler m_scaler;
    QPlainTextEdit* m_text = nullptr;
    QCheckBox* m_accept = nullptr;
    QPushButton* m_agree = nullptr;
    QPushButton* m_refuse = nullptr;
    // Last: destroyed first, so its worker ends while the dialog is whole.
    AgreementWorker m_worker;
};

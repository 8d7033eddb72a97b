#pragma once
// The modal login dialog: account, trading password and captcha, the
// remembered account, quote-only or quote-and-trade login, and the login
// worker with its status line. The dialog holds the server attempts and
// listens to them; the worker and the socket threads never touch a widget:
// the status line and every result arrive as posted messages.
#include "controls/DialogFontScaler.h"
#include "login/CCaptcha.h"
#include "login/LoginAttempts.h"
#include "platform/MessageWindow.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <mutex>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgLogin : public QDialog, public platform::MessageWindow, private LoginAttemptsListener {
public:
    enum : unsigned {
        UM_LOGIN_UPDATE_PROMPT = platform::WM_USER + 1,
        UM_LOGIN_DONE = platform::WM_USER + 2,
        UM_NEW_CAPTCHA = platform::WM_USER + 101,
        UM_LOGIN_STATUS = platform::WM_USER + 102, // the status line, from any thread
    };
    static constexpr unsigned kFocusTimer = 1;

    CDlgLogin(LoginConfig* config, IProtocol* protocol, INetThread* quoteThread, INetThread* tradeThread,
              int loginType, const std::string& programDirectory, const std::string& text,
              QWidget* parent = nullptr);
    // The attempts go first (last member): a running worker ends while all
    // it reports into is still there; connections nobody took over go too.
    ~CDlgLogin() override;

    // Runs modally; IDOK (1) or IDCANCEL (2). Results the worker posted
    // that arrive once it has returned are ignored.
    int DoModal();

    void OnLogin();
    void OnQuoteOnly();
    void OnExit();
    void RefreshCaptcha();

    // Makes a text of count characters (4 when outside 1..16).
    static QString MakeCaptchaText(int count);

    // The server attempts behind the dialog; the login service takes the
    // result from here once the dialog has ended.
    LoginAttempts& Attempts() { return m_attempts; }
    const LoginAttempts& Attempts() const { return m_attempts; }
    INetTrans* QuoteConnection() const { return m_attempts.QuoteConnection(); }
    INetTrans* TradeConnection() const { return m_attempts.TradeConnection(); }
    bool WorkerRunning() const { return m_attempts.WorkerRunning(); }

    // For tests and the login service.
    QString StatusText() const;
    const QString& CaptchaText() const { return m_captchaText; }
    QLineEdit* AccountEdit() const { return m_account; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* CaptchaEdit() const { return m_captchaEdit; }
    QCheckBox* RememberBox() const { return m_remember; }
    QPushButton* LoginButton() const { return m_login; }
    QPushButton* QuoteButton() const { return m_quote; }
    QLabel* CaptchaImage() const { return m_captchaImage; }

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnTimer(unsigned id) override;

    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // LoginAttemptsListener, any thread.
    void SetStatusText(const std::string& gbkText) override;
    void PostUpdatePrompt(intptr_t tag) override;
    void PostLoginDone() override;
    void PostNewCaptcha() override;

    void CreateControls();
    void OnInitDialog();
    void OnOK();
    void OnUpdatePrompt();
    void StartWorker();
    void ShowStatus();

    controls::DialogFontScaler m_scaler;
    CCaptcha m_captcha;
    QString m_captchaText;
    QImage m_background;
    std::string m_programDirectory;
    std::string m_text;

    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_captchaEdit = nullptr;
    QCheckBox* m_remember = nullptr;
    QLabel* m_captchaImage = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_quote = nullptr;
    QPushButton* m_offline = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_exit = nullptr;
    QList<QWidget*> m_tradeLabels;

    mutable std::mutex m_statusMutex;
    std::string m_pendingStatus; // GBK, the latest text posted
    QPoint m_dragOffset;
    bool m_ended = false; // DoModal has returned
    // Last: destroyed first, so its worker and socket callbacks end before
    // the members the listener calls use.
    LoginAttempts m_attempts;
};

/*
 * Shows the login window, checks what the user typed and hands it to m_attempts, which does the
 * login on a worker thread. The worker's reports come back through the Post methods and
 * SetStatusText, which touch no control but post a message; OnMessage then acts on it in the
 * window's own thread. The status text itself travels in a string under a mutex. Login type and
 * credentials may change only after StopLoginThread has succeeded. DoModal runs the dialog and
 * afterwards shuts out late results.
 */
#include "login/CDlgLogin.h"

#include "controls/DialogTemplate.h"
#include "controls/ResourceBitmaps.h"
#include "login/LoginConfig.h"
#include "login/LoginTemplates.h"
#include "platform/MessageBox.h"
#include "platform/QtText.h"
#include "platform/SecureWipe.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kBackgroundBitmap = 171;
constexpr int kIconResource = 128;
constexpr double kTemplatePixelsPerInch = 110.0;

// The text reaches labels and push buttons only; for other controls it is ignored without notice.
// That is why the check box has its caption in a separate label.
template <typename W>
W* Make(QWidget* parent, int id, const QString& text = {})
{
    auto* w = new W(parent); // owned by the dialog (Qt parent)
    controls::SetDlgCtrlID(w, id);
    if constexpr (std::is_base_of_v<QLabel, W> || std::is_base_of_v<QPushButton, W>)
        w->setText(text);
    return w;
}

QLabel* MakeLabel(QWidget* parent, int id, const QString& text)
{
    QLabel* label = Make<QLabel>(parent, id, text);
    label->setAttribute(Qt::WA_TranslucentBackground); // drawn over the background image
    return label;
}

// Overwrites the typed password's copy when the scope ends, on every path.
class WipeOnExit {
public:
    explicit WipeOnExit(QString& text) : m_text(text) {}
    ~WipeOnExit() { m_text.fill(QChar(0)); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    QString& m_text;
};

} // namespace

CDlgLogin::CDlgLogin(LoginConfig* config, IProtocol* protocol, INetThread* quoteThread, INetThread* tradeThread,
                     int loginType, const std::string& programDirectory, const std::string& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_programDirectory(programDirectory),
      m_text(text),
      m_attempts(protocol, quoteThread, tradeThread, this)
{
    // Configuration and login type have to be set before OnInitDialog, which reads both to fill in
    // the account and choose the visible controls. The controls must exist by then too.
    m_attempts.SetConfig(config);
    m_attempts.SetLoginType(loginType);
    m_captcha.SetSize(80, 30);
    CreateControls();
    OnInitDialog();
}

CDlgLogin::~CDlgLogin()
{
    // Results posted from here on are dropped.
    DestroyMessageWindow();
}

void CDlgLogin::CreateControls()
{
    // In template order: the scaler finds each item's control by its id.
    QLabel* accountLabel = MakeLabel(this, 1044, QStringLiteral("账    号"));
    m_account = Make<QLineEdit>(this, 1003);
    m_remember = Make<QCheckBox>(this, 1013);
    QLabel* rememberLabel = MakeLabel(this, 1047, QStringLiteral("记住账号"));
    QLabel* passwordLabel = MakeLabel(this, 1045, QStringLiteral("交易密码"));
    m_password = Make<QLineEdit>(this, 1004);
    m_password->setEchoMode(QLineEdit::Password);
    QLabel* captchaLabel = MakeLabel(this, 1046, QStringLiteral("验 证 码"));
    m_captchaEdit = Make<QLineEdit>(this, 1050);
    m_captchaImage = Make<QLabel>(this, 1051);
    m_captchaImage->installEventFilter(this); // a click draws a new captcha
    m_captchaImage->setCursor(Qt::PointingHandCursor);
    m_quote = Make<QPushButton>(this, 1000, QStringLiteral("行情"));
    m_offline = Make<QPushButton>(this, 1021, QStringLiteral("脱机"));
    MakeLabel(this, 0xFFFF, QStringLiteral("Ver 1.1.0"));
    m_status = MakeLabel(this, 1012, {});
    m_login = Make<QPushButton>(this, 1010, QStringLiteral("登录"));
    m_exit = Make<QPushButton>(this, 2, QStringLiteral("退出"));
    // OnInitDialog shows or hides these captions together with their fields. The version and
    // status labels are left out because they stay visible in both modes.
    m_tradeLabels = {accountLabel, rememberLabel, passwordLabel, captchaLabel};

    m_login->setDefault(true);
    // An auto-default button takes over the Enter key while it has the focus. Switching this off
    // keeps Enter tied to the login button.
    m_quote->setAutoDefault(false);
    m_exit->setAutoDefault(false);
    connect(m_login, &QPushButton::clicked, this, [this] { OnLogin(); });
    connect(m_quote, &QPushButton::clicked, this, [this] { OnQuoteOnly(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { OnExit(); });
}

void CDlgLogin::OnInitDialog()
{
    // Comes before the background is loaded, because the plain substitute picture takes its size
    // from the dialog as the scaler left it.
    m_scaler.Apply(LoginTemplates(), this, kLoginTemplateId, kTemplatePixelsPerInch);
    const QImage icon = controls::LoadResourceBitmap(kIconResource);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    setWindowTitle(QStringLiteral("Velmora - 协议转让"));

    m_background = controls::LoadResourceBitmap(kBackgroundBitmap);
    if (m_background.isNull()) {
        // Without the picture the dialog keeps its template size on a plain face.
        m_background = QImage(size(), QImage::Format_RGB32);
        m_background.fill(QColor(0xE4, 0xEC, 0xF6));
    }
    // The window takes the picture's size, so paintEvent can draw it unscaled. The size must be
    // final before the centring below.
    setFixedSize(m_background.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_captchaEdit->setMaxLength(4);
    if (LoginConfig* config = m_attempts.Config(); config && config->remember) {
        m_remember->setChecked(true);
        m_account->setText(platform::FromGbk(config->account));
    }

    // The type is a set of bits. With both set, the trade branch runs second and shows again all
    // that the quote branch has hidden, so the trade view wins and the quote button disappears.
    const int type = m_attempts.LoginType();
    if (type & kLoginQuote) {
        m_quote->setVisible(true);
        m_quote->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{m_login, m_account, m_password, m_remember,
                                                          m_captchaEdit, m_captchaImage})
            w->setVisible(false);
        for (QWidget* w : m_tradeLabels)
            w->setVisible(false);
        m_offline->setEnabled(false);
    }
    if (type & kLoginTrade) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_account, m_password, m_remember, m_captchaEdit}) {
            w->setEnabled(true);
            w->setVisible(true);
        }
        for (QWidget* w : m_tradeLabels)
            w->setVisible(true);
        m_login->setVisible(true);
        m_login->setEnabled(true);
        m_quote->setVisible(false);
        m_offline->setEnabled(false);
        m_captchaImage->setVisible(true);
    }
    m_offline->setVisible(false);
    m_offline->setEnabled(false);

    // The focus is set from a timer, once the dialog's event loop is running, and not while the
    // object is still being built.
    SetTimer(kFocusTimer, 1);
    RefreshCaptcha();
}

// Returns IDOK only after OnOK has accepted the dialog; every other way out gives IDCANCEL. From
// then on OnMessage handles status texts alone.
int CDlgLogin::DoModal()
{
    const int result = exec();
    // A result still queued would change the configuration after a
    // cancelled login or ask a question for a closed dialog.
    m_ended = true;
    return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CDlgLogin::OnTimer(unsigned id)
{
    if (id != kFocusTimer)
        return;
    LoginConfig* config = m_attempts.Config();
    // With a remembered account the name is already filled in, so the password is the next thing
    // to type.
    if (config && config->remember)
        m_password->setFocus();
    else
        m_account->setFocus();
    // The timer would repeat; ending it here keeps it from pulling the focus back while the user
    // types.
    KillTimer(kFocusTimer);
}

QString CDlgLogin::MakeCaptchaText(int count)
{
    static const char kAlphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ"; // no 0, 1, I, O
    // A count outside 1 to 16 falls back to 4, so both 0 and 17 give four characters.
    if (count < 1 || count > 16)
        count = 4;
    std::mt19937& random = CCaptcha::Random();
    QString text;
    // The alphabet has exactly 32 characters, a divisor of the generator's range, so each one is
    // equally likely. A change to the alphabet must change this number as well.
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(kAlphabet[random() % 32]);
    return text;
}

void CDlgLogin::RefreshCaptcha()
{
    // The same string is drawn and kept for the comparison in OnLogin, so picture and expected
    // input cannot drift apart.
    m_captchaText = MakeCaptchaText(4);
    m_captcha.SetText(m_captchaText);
    m_captchaImage->setPixmap(QPixmap::fromImage(m_captcha.Render())); // replaces the previous one
    // What was typed belongs to the captcha that is gone.
    m_captchaEdit->clear();
}

// Checks account, password and captcha in this order and stops at the first fault with the focus
// on the field concerned. Only then is a running worker ended and a new one started with the new
// credentials.
void CDlgLogin::OnLogin()
{
    const QString account = m_account->text();
    QString password = m_password->text();
    // Declared after the password, so it is destroyed first and still finds the string alive.
    const WipeOnExit wipe(password);
    if (account.isEmpty()) {
        platform::MessageBox(this, QStringLiteral("请输入您的交易账号."), QStringLiteral("提示"),
                             platform::MB_ICONWARNING);
        m_account->setFocus();
        return;
    }
    if (password.isEmpty()) {
        platform::MessageBox(this, QStringLiteral("请输入您的交易密码."), QStringLiteral("提示"),
                             platform::MB_ICONWARNING);
        m_password->setFocus();
        return;
    }
    if (m_attempts.LoginType() & kLoginTrade) {
        // Checked before anything is sent; a wrong input keeps the captcha.
        const QString typed = m_captchaEdit->text();
        // An empty message means the captcha was right. Case does not matter: "ab2c" passes for
        // "AB2C".
        const QString message = typed.isEmpty() ? QStringLiteral("请输入验证码.")
                              : typed.compare(m_captchaText, Qt::CaseInsensitive) != 0
                                  ? QStringLiteral("验证码输入错误,请重新输入.")
                                  : QString();
        if (!message.isEmpty()) {
            platform::MessageBox(this, message, QStringLiteral("提示"), platform::MB_ICONWARNING);
            m_captchaEdit->setFocus();
            return;
        }
    }
    // The worker reads the typed texts: they change only once it has ended.
    if (!m_attempts.StopLoginThread())
        return;
    std::string gbkPassword = platform::ToGbk(password);
    m_attempts.SetCredentials(platform::ToGbk(account), gbkPassword);
    // The wipe has to follow SetCredentials, which still needs the text.
    platform::SecureWipe(gbkPassword);
    m_attempts.StartLoginThread();
}

// Starts an attempt without credentials or captcha. The type is replaced only after the old worker
// has ended, and it stays at quote for later attempts.
void CDlgLogin::OnQuoteOnly()
{
    if (!m_attempts.StopLoginThread())
        return;
    m_attempts.SetLoginType(kLoginQuote);
    m_attempts.StartLoginThread();
}

void CDlgLogin::OnExit()
{
    if (!m_attempts.StopLoginThread())
        return; // the worker did not end in time: the dialog stays
    QDialog::reject();
}

// Qt calls this for the Esc key, so that key stops the worker just as the exit button does. OnExit
// names QDialog::reject explicitly, since a plain reject() would come back here without end.
void CDlgLogin::reject() { OnExit(); }

void CDlgLogin::closeEvent(QCloseEvent* event)
{
    m_attempts.StopLoginThread();
    event->accept();
    QDialog::reject();
}

// Runs when the worker reports a finished login. It writes the user's choices into the
// configuration and then closes the dialog as accepted.
void CDlgLogin::OnOK()
{
    if (LoginConfig* config = m_attempts.Config()) {
        const int ticked = m_remember->isChecked() ? 1 : 0;
        // Both sides are reduced to 0 or 1, so a stored 2 counts as ticked and causes no change.
        // The changed mark is set only for a real difference and is not cleared here.
        if (ticked != (config->remember ? 1 : 0)) {
            config->remember = ticked;
            config->changed = 1;
        }
        const std::string account = platform::ToGbk(m_account->text());
        if (account != config->account) {
            config->account = account;
            config->changed = 1;
        }
    }
    m_password->clear(); // the worker's copy is all that is needed from here on
    QDialog::accept();
}

// Agreeing closes the dialog as cancelled, so DoModal returns IDCANCEL; declining leaves it open.
void CDlgLogin::OnUpdatePrompt()
{
    if (platform::MessageBox(this, QStringLiteral("客户端需要更新后才能登录。是否更新？"), QStringLiteral("提示"),
                             platform::MB_OKCANCEL | platform::MB_ICONINFORMATION)
        == platform::IDOK)
        QDialog::reject(); // no updater is started here
}

void CDlgLogin::OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM)
{
    // A message can still be waiting in the queue when the dialog has closed. Status texts may
    // pass because they alter only a label.
    if (m_ended && msg != UM_LOGIN_STATUS)
        return;
    switch (msg) {
    case UM_LOGIN_UPDATE_PROMPT:
        // The tag given to PostUpdatePrompt comes back in wParam, and m_attempts decides whether
        // the question still belongs to the current attempt.
        if (m_attempts.IsCurrentUpdatePrompt(static_cast<intptr_t>(wParam)))
            OnUpdatePrompt();
        break;
    case UM_LOGIN_DONE:
        OnOK();
        break;
    case UM_NEW_CAPTCHA:
        RefreshCaptcha();
        break;
    case UM_LOGIN_STATUS:
        ShowStatus();
        break;
    default:
        break;
    }
}

// The message carries no text, so quick calls overwrite each other: after "A" and then "B", both
// messages may show "B". The newest text is never lost. The lock ends before the message is
// posted.
void CDlgLogin::SetStatusText(const std::string& gbkText)
{
    {
        std::lock_guard lock(m_statusMutex);
        m_pendingStatus = gbkText;
    }
    PostMessage(UM_LOGIN_STATUS);
}

void CDlgLogin::ShowStatus()
{
    // Copied under the lock, so the worker never has to wait while the label is updated.
    std::string text;
    {
        std::lock_guard lock(m_statusMutex);
        text = m_pendingStatus;
    }
    m_status->setText(platform::FromGbk(text));
    update(m_status->geometry()); // the transparent label is redrawn over the background
}

QString CDlgLogin::StatusText() const { return m_status->text(); }

void CDlgLogin::PostUpdatePrompt(intptr_t tag) { PostMessage(UM_LOGIN_UPDATE_PROMPT, static_cast<platform::WPARAM>(tag)); }
void CDlgLogin::PostLoginDone() { PostMessage(UM_LOGIN_DONE); }
void CDlgLogin::PostNewCaptcha() { PostMessage(UM_NEW_CAPTCHA); }

void CDlgLogin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_background);
}

void CDlgLogin::mousePressEvent(QMouseEvent* event)
{
    // Any point of the client area drags the window, as its caption would.
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void CDlgLogin::mouseMoveEvent(QMouseEvent* event)
{
    // A move event reports the held buttons through buttons(); button() names none for it.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

bool CDlgLogin::eventFilter(QObject* watched, QEvent* event)
{
    // The label has no click signal of its own, so the release is caught here. Returning true ends
    // the event's handling; all other events go on as usual.
    if (watched == m_captchaImage && event->type() == QEvent::MouseButtonRelease) {
        RefreshCaptcha();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

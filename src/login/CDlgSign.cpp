/*
 * Runs the agreement dialog: a ticked box enables the agree button, a click starts the signing
 * worker, and its result either ends the dialog or is explained in a message. The worker reports
 * through PostSignResult, which only posts; OnMessage picks the result up and calls OnSignResult,
 * so widgets are not touched from the worker thread.
 */
#include "login/CDlgSign.h"

#include "controls/DialogTemplate.h"
#include "login/LoginTemplates.h"
#include "platform/MessageBox.h"
#include "platform/QtText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

CDlgSign::CDlgSign(IProtocol* protocol, INetTrans** tradeConnection, INetThread* tradeThread, QWidget* parent)
    : QDialog(parent), m_worker(protocol, tradeConnection, tradeThread, this)
{
    // Owned by the dialog (Qt parent), created in template order.
    m_text = new QPlainTextEdit(this);
    controls::SetDlgCtrlID(m_text, 1067);
    m_text->setReadOnly(true);
    m_accept = new QCheckBox(QStringLiteral("接受用户协议"), this);
    controls::SetDlgCtrlID(m_accept, 1066);
    m_agree = new QPushButton(QStringLiteral("同意"), this);
    controls::SetDlgCtrlID(m_agree, 1068);
    m_refuse = new QPushButton(QStringLiteral("拒绝"), this);
    controls::SetDlgCtrlID(m_refuse, 2);
    m_agree->setDefault(true);
    m_refuse->setAutoDefault(false);
    connect(m_accept, &QCheckBox::toggled, this, [this] { OnAcceptCheck(); });
    connect(m_agree, &QPushButton::clicked, this, [this] { OnAgree(); });
    connect(m_refuse, &QPushButton::clicked, this, [this] { QDialog::reject(); });

    m_scaler.Apply(LoginTemplates(), this, kSignTemplateId, 96.0);
    setWindowTitle(QStringLiteral("注册协议"));
    // Centres the dialog on the area left free by the taskbar. With 1920x1040 free at 0,0 and a
    // 400x300 dialog, 959,519 minus 199,149 gives 760,370.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // toggled fires only on a change, so the state that matches the unticked box is set by hand
    // here.
    m_agree->setEnabled(false);
}

CDlgSign::~CDlgSign()
{
    // A result posted from here on is dropped.
    DestroyMessageWindow();
}

int CDlgSign::DoModal() { return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL; }

void CDlgSign::OnAcceptCheck() { m_agree->setEnabled(m_accept->isChecked()); }

void CDlgSign::OnAgree()
{
    m_agree->setEnabled(false);
    m_refuse->setEnabled(false);
    // When no worker starts, no result will be posted either, so the buttons are restored here and
    // not in OnSignResult.
    if (!m_worker.StartSignThread()) {
        m_agree->setEnabled(m_accept->isChecked());
        m_refuse->setEnabled(true);
    }
}

void CDlgSign::PostSignResult(int result) { PostMessage(UM_SIGN_RESULT, static_cast<platform::WPARAM>(result)); }

void CDlgSign::OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM)
{
    if (msg == UM_SIGN_RESULT)
        OnSignResult(static_cast<int>(wParam));
}

QString CDlgSign::ResultText(int result) const
{
    switch (result) {
    case kSignRefusedByServer:
        // The server's own number, so that the user can quote it. Both go in
        // at once: markers inside the server's text stay as they are.
        return QStringLiteral("签约失败,原因:%1 [%2]")
            .arg(platform::FromGbk(m_worker.ErrorText()), QString::number(m_worker.ErrorNumber()));
    case kSignStopped:
        return QStringLiteral("签约失败,原因:用户取消");
    case kSignNoAnswer:
        return QStringLiteral("签约失败,原因:服务器无响应.");
    case kSignNotSent:
        return QStringLiteral("签约失败,原因:无法连接到服务器.");
    // Any other result, success included, has no text.
    default:
        return {};
    }
}

void CDlgSign::OnSignResult(int result)
{
    if (result == kSignAccepted) {
        QDialog::accept();
        return;
    }
    // The box can be changed while the worker runs, so its present state decides, not the one at
    // the click.
    m_agree->setEnabled(m_accept->isChecked());
    m_refuse->setEnabled(true);
    platform::MessageBox(this, ResultText(result), QStringLiteral("提示"), platform::MB_ICONWARNING);
}

void CDlgSign::closeEvent(QCloseEvent* event)
{
    // Closing the window counts as refusing: reject ends the modal loop and DoModal returns
    // IDCANCEL.
    event->accept();
    QDialog::reject();
}

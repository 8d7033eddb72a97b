/*
 * Takes the old password, the new one and its confirmation, has the model check them and sends the
 * change request. OnChangePassword hands the texts to Submit and posts the request it builds; the
 * answer comes back through ProcessAnswers, where the model decides whether it belongs to this
 * form. A success is broadcast as IPCS_PASS_CHANGE before the form is cleared, while a failure
 * shows the server's text. The model keeps the server type and the state of the request between
 * these steps.
 */
#include "trade/CViewPasswordP.h"

#include "common/CommandMessages.h"
#include "common/FrameMessages.h"
#include "common/NetMessages.h"
#include "common/RecvList.h"
#include "controls/CxStatic.h"
#include "platform/MessageBox.h"
#include "platform/QtColor.h"
#include "platform/QtText.h"
#include "platform/SecureWipe.h"
#include "trade/TemplateControls.h"
#include "trade/TradeModalBoxes.h"
#include "trade/TradeTemplates.h"
#include "trade/TradeViewMessages.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

using namespace trade;

namespace {

// The GBK bytes of an edit; the caller wipes them.
std::string Bytes(const QLineEdit* edit) { return platform::ToGbk(edit->text()); }

} // namespace

CViewPasswordP::CViewPasswordP(QWidget* parent) : QWidget(parent), IPkRgTransView(&m_hWnd)
{
    MarkTradePart(this);
    CreateTemplateControls(this, kPasswordTemplateId);
    m_title = FindControlAs<CxStatic>(this, 1036);
    m_line = FindControlAs<QFrame>(this, 1025);
    m_group = FindControlAs<QGroupBox>(this, 1015);
    m_old = FindControlAs<QLineEdit>(this, 1019);
    m_new = FindControlAs<QLineEdit>(this, 6058);
    m_confirm = FindControlAs<QLineEdit>(this, 6059);
    m_change = FindControlAs<QPushButton>(this, 6081);
    m_scaler.Apply(TradeTemplates(), this, kPasswordTemplateId, 96.0);
    m_title->SetBitmapFromResource(142, true, 0xFF000000);
    m_title->SetTextColor(0);
    m_title->SetFont(QStringLiteral("宋体"), 12, 700);
    m_title->SetText(QStringLiteral(" 更改密码 "));
    for (QLineEdit* edit : {m_old, m_new, m_confirm}) {
        edit->setEchoMode(QLineEdit::Password);
        // The limit counts characters, while the model gets GBK bytes: 64 Chinese characters make
        // 128 bytes.
        edit->setMaxLength(64);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_old), static_cast<QWidget*>(m_new),
                       static_cast<QWidget*>(m_confirm)})
        w->installEventFilter(this);
    connect(m_change, &QPushButton::clicked, this, [this] { OnChangePassword(); });
    Layout();
}

CViewPasswordP::~CViewPasswordP()
{
    // No message should arrive once the teardown has begun, so the message window goes before the
    // edits are cleared. The edits are children and still exist here.
    DestroyMessageWindow();
    ClearEdits();
}

bool CViewPasswordP::AcceptPack(const INTER_PACK* message)
{
    if (!message)
        return false;
    if (message->Code() == IPC_SVR_TYPE)
        return true;
    // The 1 passed below is the length of this array; a further command needs both changed.
    static const int kCommands[] = {kPasswordChangeCommand};
    return message->Code() == IPC_RECV_LIST &&
           static_cast<const IPCS_RECV_LIST*>(message)->ContainsCommand(kCommands, 1);
}

void CViewPasswordP::ClearEdits()
{
    m_old->clear();
    m_new->clear();
    m_confirm->clear();
}

void CViewPasswordP::OnChangePassword()
{
    std::string oldPassword = Bytes(m_old);
    std::string newPassword = Bytes(m_new);
    std::string confirmation = Bytes(m_confirm);
    std::unique_ptr<INTER_PACK_NET_SEND> request;
    const auto check = m_model.Submit(oldPassword, newPassword, confirmation, FundAccount(), &request);
    // All three copies are wiped before the switch, since its boxes wait for the user. The request
    // already holds what has to be sent.
    platform::SecureWipe(oldPassword);
    platform::SecureWipe(newPassword);
    platform::SecureWipe(confirmation);

    using Check = PasswordChangeModel::Check;
    switch (check) {
    case Check::Ok:
        // A request that could not be posted will get no answer, so the model is told at once
        // instead of waiting for one.
        if (!PostPack(request.get()))
            m_model.SendFailed();
        break;
    case Check::EmptyOld:
    case Check::BadLength:
    case Check::Mismatch:
        platform::MessageBox(this, QString::fromUtf8(PasswordChangeModel::CheckText(check).c_str()),
                             QStringLiteral("提示"), platform::MB_ICONINFORMATION);
        // The focus goes to the field that has to be corrected; after a mismatch it stays where it
        // was. The typed texts are kept in all three cases.
        if (check == Check::EmptyOld)
            m_old->setFocus();
        else if (check == Check::BadLength)
            m_new->setFocus();
        break;
    case Check::Pending:
        platform::MessageBox(this, QStringLiteral("正在修改密码,请等待应答."), QStringLiteral("提示"),
                             platform::MB_ICONINFORMATION);
        break;
    case Check::NoServerType:
        break;
    }
}

void CViewPasswordP::ProcessAnswers()
{
    Drain([this](INTER_PACK& message) {
        switch (message.Code()) {
        case IPC_SVR_TYPE: m_model.SetServerType(static_cast<IPCS_SVR_TYPE&>(message).serverType); break;
        // A new login starts with an empty form, so text typed before it is not sent for the
        // account now logged in.
        case IPC_LOGIN:
            m_model.ForgetRequests();
            ClearEdits();
            break;
        case IPC_RECV_LIST: {
            PasswordChangeModel::Result result;
            // False means the list holds nothing for this form, which is then left as it is.
            if (!m_model.TakeAnswer(&message, &result))
                break;
            if (result.success) {
                // Everyone gets the new password before the user is told.
                IPCS_PASS_CHANGE change;
                // The order matters: the password is copied into the pack, then the result's own
                // copy is wiped, then the pack is posted. Wiping first would broadcast an empty or
                // blanked password.
                INTER_PACK::SetString(change.password, result.newPassword.c_str());
                platform::SecureWipe(result.newPassword);
                PostPack(&change);
                // Cleared before the box opens, so the old and new passwords do not stay in the
                // fields while it waits.
                ClearEdits();
                m_old->setFocus();
                platform::MessageBox(this, QStringLiteral("密码修改成功!"), QStringLiteral("提示"),
                                     platform::MB_ICONINFORMATION);
            } else {
                // The server's text is GBK and goes to the box in that form. The fields keep their
                // contents, so the user can correct them and try again.
                platform::MessageBoxGbk(this, result.text + ".", QStringLiteral("提示"), platform::MB_ICONERROR);
            }
            break;
        }
        default: break;
        }
    });
}

void CViewPasswordP::OnMessage(unsigned msg, platform::WPARAM, platform::LPARAM)
{
    if (msg == UM_PACK_ARRIVED) {
        ProcessAnswers();
    } else if (msg == UM_VIEW_ACTIVATE) {
        m_old->setFocus();
        m_model.Activate();
    }
}

bool CViewPasswordP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The filter sits on the three edits alone, so the last branch means the confirmation
            // field. Enter walks from old to new to confirmation to the button and does not submit
            // by itself.
            QWidget* next = watched == m_old ? static_cast<QWidget*>(m_new)
                            : watched == m_new ? static_cast<QWidget*>(m_confirm)
                                               : static_cast<QWidget*>(m_change);
            next->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CViewPasswordP::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Layout();
}

// The title strip and the frame follow the size, never below 450 by 300;
// the form inside keeps its template places.
void CViewPasswordP::Layout()
{
    const int w = std::max(width(), 450);
    const int h = std::max(height(), 300);
    // The line at row 22 crosses the lower part of the 25-pixel title strip, and the frame starts
    // on the same row. The frame leaves 10 pixels at the left, right and bottom: at 600 by 400 it
    // is 580 by 368 and ends at row 390.
    m_title->setGeometry(0, 0, w, 25);
    m_line->setGeometry(0, 22, w, 1);
    m_group->setGeometry(10, 22, w - 20, h - 32);
}

void CViewPasswordP::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(kViewBackground));
}

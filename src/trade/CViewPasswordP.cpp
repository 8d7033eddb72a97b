#include "trade/CViewPasswordP.h"

#include "common/CommandMessages.h"
#include "common/FrameMessages.h"
#include "common/NetMessages.h"
#include "common/RecvList.h"
#include "controls/CxStatic.h"
#include "controls/StaticStyle.h"
#include "platform/MessageBox.h"
#include "platform/QtColor.h"
#include "platform/QtText.h"
#include "platform/SecureWipe.h"
#include "trade/TradeModalBoxes.h"
#include "trade/TradeViewMessages.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

using namespace trade;

namespace {

QLineEdit* PasswordEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(64);
    return edit;
}

// The GBK bytes of an edit; the caller wipes them.
std::string Bytes(const QLineEdit* edit) { return platform::ToGbk(edit->text()); }

} // namespace

CViewPasswordP::CViewPasswordP(QWidget* parent) : QWidget(parent), IPkRgTransView(&m_hWnd)
{
    MarkTradePart(this);
    m_title = new CxStatic(this, controls::SS_LEFT | controls::SS_CENTERIMAGE);
    m_title->SetBitmapFromResource(142, true, 0xFF000000);
    m_title->SetTextColor(0);
    m_title->SetFont(QStringLiteral("宋体"), 12, 700);
    m_title->SetText(QStringLiteral(" 更改密码 "));
    m_line = new QFrame(this);
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    m_group = new QGroupBox(this);
    const char* labels[3] = {"原始密码:", "新密码:", "确认密码:"};
    for (int i = 0; i < 3; ++i)
        m_labels[i] = new QLabel(QString::fromUtf8(labels[i]), m_group);
    m_old = PasswordEdit(m_group, "old");
    m_new = PasswordEdit(m_group, "new");
    m_confirm = PasswordEdit(m_group, "confirm");
    m_change = new QPushButton(QStringLiteral("修改"), m_group);
    m_change->setObjectName(QStringLiteral("change"));
    for (QWidget* w : {static_cast<QWidget*>(m_old), static_cast<QWidget*>(m_new),
                       static_cast<QWidget*>(m_confirm)})
        w->installEventFilter(this);
    connect(m_change, &QPushButton::clicked, this, [this] { OnChangePassword(); });
    resize(450, 300);
    Layout();
}

CViewPasswordP::~CViewPasswordP()
{
    DestroyMessageWindow();
    ClearEdits();
}

bool CViewPasswordP::AcceptPack(const INTER_PACK* message)
{
    if (!message)
        return false;
    if (message->Code() == IPC_SVR_TYPE)
        return true;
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
    platform::SecureWipe(oldPassword);
    platform::SecureWipe(newPassword);
    platform::SecureWipe(confirmation);

    using Check = PasswordChangeModel::Check;
    switch (check) {
    case Check::Ok:
        if (!PostPack(request.get()))
            m_model.SendFailed();
        break;
    case Check::EmptyOld:
    case Check::BadLength:
    case Check::Mismatch:
        platform::MessageBox(this, QString::fromUtf8(PasswordChangeModel::CheckText(check).c_str()),
                             QStringLiteral("提示"), platform::MB_ICONINFORMATION);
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
        case IPC_LOGIN:
            m_model.ForgetRequests();
            ClearEdits();
            break;
        case IPC_RECV_LIST: {
            PasswordChangeModel::Result result;
            if (!m_model.TakeAnswer(&message, &result))
                break;
            if (result.success) {
                // Everyone gets the new password before the user is told.
                IPCS_PASS_CHANGE change;
                INTER_PACK::SetString(change.password, result.newPassword.c_str());
                platform::SecureWipe(result.newPassword);
                PostPack(&change);
                ClearEdits();
                m_old->setFocus();
                platform::MessageBox(this, QStringLiteral("密码修改成功!"), QStringLiteral("提示"),
                                     platform::MB_ICONINFORMATION);
            } else {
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

void CViewPasswordP::Layout()
{
    const int w = std::max(width(), 450);
    const int h = std::max(height(), 300);
    m_title->setGeometry(0, 0, w, 25);
    m_line->setGeometry(0, 22, w, 1);
    m_group->setGeometry(10, 22, w - 20, h - 32);
    const int left = std::max(20, (w - 20) / 2 - 120);
    for (int i = 0; i < 3; ++i) {
        m_labels[i]->setGeometry(left, 40 + 34 * i, 80, 22);
    }
    m_old->setGeometry(left + 85, 40, 150, 22);
    m_new->setGeometry(left + 85, 74, 150, 22);
    m_confirm->setGeometry(left + 85, 108, 150, 22);
    m_change->setGeometry(left + 110, 150, 80, 26);
}

void CViewPasswordP::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(kViewBackground));
}

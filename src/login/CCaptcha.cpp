/*
 * Draws a short text as a picture that is hard for a program to read. Render paints a grey
 * gradient, then four characters with random colour, face and slant, and returns the picture
 * without its lowest rows. The random numbers come from one generator, which the login dialog also
 * uses to choose the text, and access to it is not locked.
 */
#include "login/CCaptcha.h"

#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/QtColor.h"

#include <QPainter>

using platform::RGB;

CCaptcha::CCaptcha()
    : m_palette{RGB(0, 0, 0),      RGB(41, 36, 33),   RGB(227, 23, 13),  RGB(225, 127, 80), RGB(135, 38, 87),
                RGB(255, 69, 0),   RGB(255, 0, 255),  RGB(255, 153, 18), RGB(255, 97, 0),   RGB(255, 128, 0),
                RGB(128, 42, 42),  RGB(94, 38, 18),   RGB(0, 0, 255),    RGB(11, 23, 70),   RGB(25, 25, 112),
                RGB(8, 46, 84),    RGB(107, 142, 35), RGB(160, 32, 240), RGB(138, 42, 226)},
      m_faces{QStringLiteral("Verdana"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Comic Sans MS"),
              QStringLiteral("Arial"), QStringLiteral("宋体")}
{
}

std::mt19937& CCaptcha::Random()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void CCaptcha::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

QImage CCaptcha::Render()
{
    QImage surface(m_width, m_height, QImage::Format_RGB32);
    QPainter p(&surface);
    // 256 grey stripes from 192 towards 225.
    for (int i = 0; i < 256; ++i) {
        // At a width of 80 several stripes share one pixel column: stripes 0 to 2 have no width
        // and are skipped, and stripe 3 fills column 0. The last stripe has grey 224.
        const int x0 = i * m_width / 256;
        const int x1 = (i + 1) * m_width / 256;
        const int grey = 192 + i * 33 / 256;
        if (x1 > x0)
            p.fillRect(x0, 0, x1 - x0, m_height, QColor(grey, grey, grey));
    }
    std::mt19937& random = Random();
    for (int i = 0; i < 4; ++i) {
        QString ch;
        // Only the first four characters are drawn. A shorter text is filled up with '#', an empty
        // one shows four '?'.
        if (i < m_text.size())
            ch = m_text.mid(i, 1);
        else
            ch = m_text.isEmpty() ? QStringLiteral("?") : QStringLiteral("#");
        const unsigned colour = m_palette[random() % m_palette.size()];
        const QString& face = m_faces[static_cast<int>(random() % static_cast<unsigned>(m_faces.size()))];
        // The cast comes before the subtraction because the generator's numbers are unsigned and
        // would wrap below zero. The range is -150 to 149, a slant of -15.0 to 14.9 degrees.
        const int escapement = static_cast<int>(random() % 300) - 150; // tenths of a degree
        p.save();
        p.setFont(platform::MakeFont(face, 25, 400));
        p.setPen(platform::ToQColor(colour));
        // Moves the origin to the character's own place, x = 2, 22, 42 or 62, so that it turns
        // about its own corner. The save and restore around it keep the turns from adding up.
        p.translate(2 + 20 * i, 0);
        p.rotate(-escapement / 10.0); // counter-clockwise for positive values
        p.drawText(QRect(0, 0, 40, 30), Qt::AlignLeft | Qt::AlignTop, ch);
        p.restore();
    }
    p.end();
    return surface.copy(0, 0, m_width, m_height - 5).convertToFormat(QImage::Format_RGB888);
}

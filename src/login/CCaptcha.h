#pragma once
// Draws the login captcha: grey stripes and four characters, each in a
// random colour, face and slant, so that a program cannot simply read them.
#include "platform/Colors.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <random>
#include <vector>

class CCaptcha {
public:
    CCaptcha();

    void SetSize(int width, int height);
    void SetText(const QString& text) { m_text = text; }
    const QString& Text() const { return m_text; }
    // The upper width x (height - 5) pixels of the drawing, 24-bit.
    QImage Render();

    // One generator for the whole process, seeded once from the system's
    // entropy: captchas drawn within the same second still differ. Only the
    // UI thread draws captchas.
    static std::mt19937& Random();

private:
    int m_width = 80;
    int m_height = 30;
    QString m_text = QStringLiteral("ABCDEFGHIJKLMN");
    std::vector<platform::COLORREF> m_palette;
    QStringList m_faces;
};

#pragma once
// A numeric edit: filters the characters typed into it, keeps the value as a
// double and, when it loses the focus, rewrites its text with a fixed number
// of decimals. Number text is locale-free ("1234.50", never "1.234,50").
//
// The value always agrees with the text: any change of the text updates it,
// and an empty field reads as 0, so a cleared price or quantity is never sent
// with the number it held before.
#include <QLineEdit>

#include <string>

class CNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumEdit(QWidget* parent = nullptr);
    ~CNumEdit() override;

    double GetValue() const;
    void SetValue(double value);
    // Sets value, decimals and whether '-' may be typed, then takes the focus.
    void Configure(double value, int decimals, bool negativesAllowed);
    void SetReformatOnKillFocus(bool reformat) { m_keepText = !reformat; }

    void UpdateValueFromText();
    QString FormatValue(double value) const;
    void RefreshText();
    void NormalizeText();
    // Whether `ch` may go into the edit at the current selection.
    bool IsCharAllowed(QChar ch) const;

    int Decimals() const { return m_decimals; }
    bool NegativesAllowed() const { return m_negativesAllowed; }
    const QString& SavedText() const { return m_savedText; }
    bool HasFocusFlag() const { return m_hasFocus; }

signals:
    // A typed character was refused (the edit beeps).
    void charRefused(QChar ch);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    double m_value = 0.0;
    int m_decimals = 2;
    bool m_negativesAllowed = true;
    QString m_savedText;
    bool m_hasFocus = false;
    bool m_keepText = false;
    bool m_focusedByClick = false;
};

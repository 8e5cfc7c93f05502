#pragma once

#include <QWidget>

// The keypad's free cell, right of key 10: how many problems are left during a run, and the
// first-try count after it. A text such as "のこり 12" shows as a small word over a large number;
// the number takes the keys' font, made smaller where it would not fit the cell. Assistive tools
// read it as static text, and hear each change of it.
class ProgressCell : public QWidget {
    Q_OBJECT

public:
    explicit ProgressCell(QWidget* parent);

    void SetText(const QString& text);
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

#pragma once

#include <QWidget>

// The stack display and marking widget (skeleton).
class VeloriaStack : public QWidget
{
    Q_OBJECT
public:
    explicit VeloriaStack(QWidget *parent = nullptr, const char *name = nullptr);

signals:
    void countChanged(int count);
};

#pragma once

#include <QObject>
#include <QString>

class QProgressBar;

// One HTTP GET channel (skeleton; completed with the request channel).
class MyHTTP : public QObject
{
    Q_OBJECT
public:
    MyHTTP() = default;

    int index = -1;
    QString task = QStringLiteral("");

signals:
    void done(int index);
    void done();
    void progress(int done, int total);
};

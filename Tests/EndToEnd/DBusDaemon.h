#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A session bus of one test alone, so what the test posts reaches no application of another test
// running at the same time. Ends with the object.
class DBusDaemon
{
public:
    DBusDaemon();
    ~DBusDaemon();

    // The bus address; empty when the daemon did not start.
    QString address() const { return m_address; }
    // The processes connected to the bus now (services it started on demand among them), but this one.
    QList<qint64> clientProcessIds() const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_address;
};

#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A session bus of one test alone, so what the test posts reaches no application of another test
// running at the same time. It starts on demand only the machine's services named in `services`,
// none of the others the machine has installed. Ends with the object.
class DBusDaemon
{
public:
    explicit DBusDaemon(const QStringList& services = {});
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

#include "DconfFixture.h"

#include "ProgramRun.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

bool writeDconfDatabase(const QString& path, const QByteArray& keyFile)
{
    QTemporaryDir source;
    if (!source.isValid())
        return false;
    writeFile(source.filePath(QStringLiteral("keys")), keyFile);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const ProgramRun run = runProgram(QStringLiteral("dconf"), {QStringLiteral("compile"), path, source.path()},
                                      QProcessEnvironment::systemEnvironment());
    return run.exitCode == 0 && QFileInfo(path).isFile();
}

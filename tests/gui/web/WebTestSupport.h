#pragma once

// What the Websites tests share: a prompt that answers as told, file helpers, and a temporary
// site with a queue whose runs go straight to the core.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <string>
#include <vector>

#include "engine/OperationTable.h"
#include "engine/Queue.h"
#include "shell/GuiContext.h"
#include "support/DesktopSandbox.h"

namespace tavrik::test {

// Answers questions as told and remembers every box shown.
class FakePrompt : public IPrompt {
public:
    bool answer = true;
    QStringList questions;
    QStringList errors;
    QStringList infos;

    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        questions << text;
        return answer;
    }
    void ShowError(QWidget*, const QString& text) override { errors << text; }
    void ShowInfo(QWidget*, const QString& text) override { infos << text; }
    bool AskText(QWidget*, const QString&, const QString&, QString&) override { return false; }
};

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A temporary site, a queue over its pages, and a context whose runs go straight to the core
// and are remembered.
struct Bench {
    DesktopSandbox sandbox;
    TQueue queue;
    FakePrompt prompt;
    std::vector<std::string> blocks;
    std::vector<std::string> commands;
    GuiContext context;
    QWidget window;

    Bench() {
        context.queue = &queue;
        context.prompt = &prompt;
        context.runOperation = [this](const Operation& op, const std::string& block) {
            commands.push_back(op.command);
            blocks.push_back(block);
            RunOperation(op, queue, block);
        };
    }
    QString Path(const QString& name) const { return sandbox.FilePath(name); }
    // Writes a page and ticks it.
    QString AddPage(const QString& name, const QByteArray& bytes) {
        WriteAll(Path(name), bytes);
        queue.Add(Path(name).toStdString());
        return Path(name);
    }
};

// Shows a dialog the way the action does (so it resets) without blocking.
inline void ShowDialog(QDialog* dialog) {
    dialog->show();
    QCoreApplication::processEvents();
}

}  // namespace tavrik::test

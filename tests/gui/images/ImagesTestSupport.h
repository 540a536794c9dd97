#pragma once

// What the Images dialog tests share: a prompt that answers as told, a temporary folder of
// pictures with a queue whose runs go straight to the core the way the main window runs them,
// and small picture helpers.
#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <QTest>
#include <exception>
#include <string>
#include <vector>

#include "engine/OperationTable.h"
#include "engine/Queue.h"
#include "engine/QueueObserver.h"
#include "imaging/Codecs.h"
#include "shell/GuiContext.h"
#include "support/DesktopSandbox.h"

namespace tavrik::test {

// Answers questions and input boxes as told and remembers every box shown.
class FakePrompt : public IPrompt {
public:
    QStringList errors;
    QStringList infos;
    QString textAnswer;        // what an input box answers
    bool textAccepted = true;  // false: the input box is cancelled
    QStringList questions;     // the text of every question asked
    QStringList defaults;      // the button Enter presses in each, "" for a Yes/No question
    bool answerYes = true;     // false: every question is answered No (its last button)

    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        questions << text;
        defaults << QString();
        return answerYes;
    }
    int AskChoice(QWidget*, const QString&, const QString& text, const QStringList& buttons,
                  int defaultButton) override {
        questions << text;
        defaults << buttons.value(defaultButton);
        return answerYes ? 0 : int(buttons.size()) - 1;
    }
    void ShowError(QWidget*, const QString& text) override { errors << text; }
    void ShowInfo(QWidget*, const QString& text) override { infos << text; }
    bool AskText(QWidget*, const QString&, const QString&, QString& value) override {
        value = textAnswer;
        return textAccepted;
    }
};

// Remembers the progress and status a run reports.
class RecordingObserver : public IQueueObserver {
public:
    QStringList statuses;
    int maximum = 0;
    void SetProgress(int, int max) override { maximum = max; }
    void SetStatus(const std::string& text) override { statuses << QString::fromStdString(text); }
};

// A temporary folder, a queue over its files, and a context whose runs go to the core with
// errors reported as the main window reports them.
struct Bench {
    DesktopSandbox sandbox;
    TQueue queue;
    FakePrompt prompt;
    RecordingObserver observer;
    std::vector<std::string> blocks;
    GuiContext context;
    QWidget window;

    Bench() {
        queue.SetObserver(&observer);
        context.queue = &queue;
        context.prompt = &prompt;
        context.runOperation = [this](const Operation& op, const std::string& block) {
            blocks.push_back(block);
            try {
                RunOperation(op, queue, block);
            } catch (const std::exception& e) {
                prompt.ShowError(nullptr, QString::fromStdString(e.what()));
            }
        };
    }
    QString Path(const QString& name) const { return sandbox.FilePath(name); }
    // Writes a picture of one colour (format by extension) and ticks it.
    QString AddPicture(const QString& name, int width, int height, QColor colour = Qt::blue) {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        if (!image.save(Path(name))) {
            // Formats Qt cannot write (GIF) go through the core's writer.
            const std::string png = Path(name + ".png").toStdString();
            image.save(QString::fromStdString(png));
            SaveImage(LoadImage(png), Path(name).toStdString());
            QFile::remove(QString::fromStdString(png));
        }
        queue.Add(Path(name).toStdString());
        return Path(name);
    }
    QStringList Queued() const {
        QStringList files;
        for (const std::string& f : queue.Files()) files << QString::fromStdString(f);
        return files;
    }
};

inline QSize PictureSize(const QString& path) {
    return QImageReader(path).size();
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

// Shows a dialog the way the action does (so it resets) without blocking.
inline void ShowDialog(QDialog* dialog) {
    dialog->show();
    QCoreApplication::processEvents();
}

}  // namespace tavrik::test

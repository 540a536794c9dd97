#pragma once

#include "common/TEditorPage.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace tavrik {

// The Audio mode's editor page: names the file last selected, plays it in the desktop's default
// player, and shows its ID3v1 tag ("MP3" page) or its Vorbis comments ("Ogg" page) read-only,
// so the values a run is about to change can be seen.
class TAudioEditorPage : public TEditorPage {
    Q_OBJECT
public:
    explicit TAudioEditorPage(QWidget* parent = nullptr);

    // Makes an existing file the current audio file and shows its tags; false (nothing
    // changes) when the path is no file.
    bool OpenFile(const QString& path) override;
    QString CurrentFile() const override { return current_; }
    // " Audio Editor - name", or " Audio Editor" before a file is opened: the caption the mode
    // shows when it is switched to. Opening a file gives "Audio Editor - name", without the
    // leading space.
    QString Caption() const override;

    QPushButton* ButtonPlay() const { return buttonPlay_; }
    QTabWidget* Pages() const { return pages_; }
    // The MP3 page's value of a field ("Artist"), for tests.
    QString Mp3Field(const QString& caption) const;
    // The note above the MP3 page's fields and above the Ogg page's list.
    QString Mp3Note() const;
    QString OggNote() const;
    QTreeWidget* OggComments() const { return oggComments_; }

signals:
    // "Play in Default Player" with the current audio file (never sent without one).
    void playRequested(const QString& path);

private:
    void ShowMp3Tag(const QString& path);
    void ShowOggComments(const QString& path);

    QString current_;
    QPushButton* buttonPlay_;
    QTabWidget* pages_;
    QWidget* mp3Page_;
    QWidget* oggPage_;
    QLabel* mp3Note_;
    QList<QLabel*> mp3Values_;
    QLabel* oggNote_;
    QTreeWidget* oggComments_;
};

}  // namespace tavrik

#pragma once

#include <QFrame>
#include <cstdint>

class QLabel;

namespace tavrik {

class Image;

// The "Image Details" panel beside the picture: its width, height, file size, DPI and type, in
// labels named "width", "height", "size", "dpi" and "type".
class ImageDetailsPanel : public QFrame {
    Q_OBJECT
public:
    explicit ImageDetailsPanel(QWidget* parent = nullptr);

    // Shows every detail of a picture just loaded from a file of `fileSize` bytes.
    void ShowDetails(const Image& image, uint64_t fileSize);
    // Shows a new width and height, leaving the other details as they were.
    void ShowSize(int width, int height);

private:
    QLabel* width_ = nullptr;
    QLabel* height_ = nullptr;
    QLabel* size_ = nullptr;
    QLabel* dpi_ = nullptr;
    QLabel* type_ = nullptr;
};

}  // namespace tavrik

#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

/// A numbered set of pictures that a list shows beside its items (1 is the first), found by its objectName.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject* parent = nullptr) : QObject(parent) {}

    void add(const QIcon& icon) { m_images << icon; }
    /// The picture at a 1-based index; a null icon outside the list.
    QIcon image(int index) const { return index >= 1 && index <= m_images.size() ? m_images[index - 1] : QIcon(); }
    int count() const { return static_cast<int>(m_images.size()); }

private:
    QList<QIcon> m_images;
};

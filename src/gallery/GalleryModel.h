#pragma once
// The gallery's list of picture files. Thumbnails are made on demand, when the view
// first asks for one (it asks only for thumbnails in sight), on worker threads, so a
// folder of thousands of pictures opens as fast as an empty one.
#include <QAbstractListModel>
#include <QImage>
#include <QStringList>

#include <memory>
#include <vector>

class GalleryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1, ThumbnailRole, ThumbnailStateRole };
    enum class ThumbnailState { NotAsked, Making, Ready, Failed };
    static constexpr int ThumbnailSide = 100;

    explicit GalleryModel(QObject* parent = nullptr);
    ~GalleryModel() override; // does not wait: thumbnails still being made are dropped

    // Shows these files of folder, in this order; thumbnails of a former folder are dropped.
    void setFiles(const QString& folder, const QStringList& names);
    QString pathAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Qt::ToolTipRole and PathRole give the file name and path; ThumbnailRole asks for
    // the thumbnail and gives it once made (a null image until then).
    QVariant data(const QModelIndex& index, int role) const override;

Q_SIGNALS:
    void thumbnailReady(int row);

private:
    struct Entry {
        QString name;
        QImage thumbnail;
        ThumbnailState state = ThumbnailState::NotAsked;
    };
    struct Mailbox;
    void request(int row) const;
    void deliver(quint64 generation, int row, const QImage& thumbnail);

    QString m_folder;
    mutable std::vector<Entry> m_entries;
    quint64 m_generation = 0;
    mutable int m_nextPriority = 0;
    // Shared with the workers: where a finished thumbnail goes, if anywhere.
    std::shared_ptr<Mailbox> m_mailbox;
};

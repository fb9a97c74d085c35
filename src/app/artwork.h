#pragma once

#include <QIcon>
#include <QPixmap>

namespace verdanta {

// The program's pictures, drawn here rather than shipped as files: the splash and about
// pictures, the tool button icons (one consistent flat set) and the maintenance picture.
class Artwork
{
public:
    enum class Tool {
        NewFile,
        Open,
        SaveAs,
        Save,
        NewDescription,
        Edit,
        Delete,
        Refresh,
        Validate,
        TaxonEditor,
        ScaleEditor,
        Export,
        Import,
    };

    static QPixmap splashPicture(QSize size);
    static QPixmap aboutPicture(QSize size);
    static QIcon toolIcon(Tool tool);
    static QPixmap rowCountPicture(QSize size);
};

} // namespace verdanta

import QtQuick
import Zorva.Ui

// The system's file dialog for attachments: several files at once, any
// ordinary file (images, PDF and text offered first).
Item {
    id: root
    visible: false
    property string title: "Прикрепить файлы"
    // Only images are offered (the sheet's "Фото").
    property bool imagesOnly: false
    signal picked(var urls)

    function open() { dialog.open() }

    OpenFilesDialog {
        id: dialog
        title: root.title
        nameFilters: root.imagesOnly
            ? ["Изображения (*.png *.jpg *.jpeg *.gif *.webp *.heic *.bmp *.tiff)"]
            : ["Все файлы (*)", "Изображения (*.png *.jpg *.jpeg *.gif *.webp *.heic)",
               "PDF (*.pdf)", "Текст (*.txt *.md *.csv *.json)"]
        onAccepted: root.picked(selectedFiles)
    }
}

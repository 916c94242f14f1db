import QtQuick
import QtQuick.Controls
import Zorva.Ui
import Zorva.Media

// One picture of a chat answer: a shimmering placeholder while it loads, a
// failure tile when it cannot, the picture at its own ratio (as wide as the
// row, at most 450 high) once it is there. A click opens the full-window
// viewer; the context menu copies, saves, edits or animates it.
Item {
    id: root
    property url url
    property QtObject viewModel: null   // the window's chat view model, when there is one
    // The user's own attachment: a local file may be shown.
    property bool isOwnAttachment: false
    readonly property alias loader: image

    implicitWidth: 480
    implicitHeight: Math.min(450, image.hasImage ? width / Math.max(0.01, image.aspectRatio) : 250)

    CachedImage {
        id: image
        url: root.url
        allowLocalFile: root.isOwnAttachment
        // Kept no larger than it can be shown: as wide as the screen, 450 high.
        // (Qt.size() makes a QSizeF, which the engine turns into the QSize this
        // takes; Qt 6.4's qmllint does not know that conversion.)
        // qmllint disable type
        maxPixelSize: Qt.size(Math.ceil(Math.max(root.Screen.width, 480) * root.Screen.devicePixelRatio),
                              Math.ceil(450 * root.Screen.devicePixelRatio))
        // qmllint enable type
    }
    MediaActions {
        id: actions
        onFinished: (ok, path, error) => toast.show(ok ? "Сохранено" : error, ok)
    }
    Component.onCompleted: image.load()
    onVisibleChanged: if (visible) image.load()

    MediaImage {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        visible: image.hasImage
        // A QImage, a type Qt 6.4's qmllint does not know.
        image: image.image // qmllint disable type
        radius: ZorvaMetrics.radiusL
        alignLeading: true
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    MediaSkeletonView {
        objectName: "skeleton"
        visible: !image.hasImage && !image.failed
        width: parent.width
        height: 250
        radius: ZorvaMetrics.radiusL
    }
    Rectangle {
        objectName: "failureTile"
        visible: !image.hasImage && image.failed
        anchors.fill: parent
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.secondarySurface
        border.color: ZorvaColor.border
        border.width: 1
        Column {
            anchors.centerIn: parent
            spacing: ZorvaMetrics.spacingM
            AppIcon { systemName: "photo.badge.exclamationmark"; size: 32; color: ZorvaColor.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
            ZorvaText { text: "Не удалось загрузить"; color: ZorvaColor.textSecondary; style: ZorvaFont.caption1; anchors.horizontalCenter: parent.horizontalCenter }
        }
    }
    Rectangle {
        anchors.fill: picture.visible ? undefined : parent
        x: picture.paintedRect.x; y: picture.paintedRect.y
        width: picture.visible ? picture.paintedRect.width : parent.width
        height: picture.visible ? picture.paintedRect.height : parent.height
        radius: ZorvaMetrics.radiusL
        color: "transparent"
        border.width: root.activeFocus ? 2 : 0
        border.color: ZorvaColor.accentAdaptive
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Изображение"
    function open() { if (image.hasImage) ImageViewer.show(root.url, image.largestImage(), root.viewModel) }
    Keys.onReturnPressed: open()
    Keys.onSpacePressed: open()
    Keys.onMenuPressed: menu.popup()
    TapHandler { acceptedButtons: Qt.LeftButton; onTapped: root.open() }
    TapHandler { acceptedButtons: Qt.RightButton; onTapped: menu.popup() }

    Menu {
        id: menu
        // Tooltips hide while any menu of the application is open.
        onOpened: MenuTracking.menuOpened(menu)
        onClosed: MenuTracking.menuClosed(menu)
        objectName: "contextMenu"
        MenuItem { text: "Копировать"; icon.name: "doc.on.doc"; enabled: image.hasImage; onTriggered: actions.copyImage(image) }
        MenuItem { text: "Сохранить в Загрузки"; enabled: image.hasImage; onTriggered: actions.saveImageToDownloads(image) }
        MenuItem { text: "Сохранить как..."; enabled: image.hasImage; onTriggered: saveDialog.present() }
        MenuSeparator { }
        MenuItem { text: "Изменить"; enabled: image.hasImage && root.viewModel !== null; onTriggered: actions.edit(root.viewModel, root.url, false) }
        MenuItem { text: "Анимировать"; enabled: image.hasImage && root.viewModel !== null; onTriggered: actions.edit(root.viewModel, root.url, true) }
    }
    SaveFileDialog {
        id: saveDialog
        title: "Сохранить изображение"
        suggestedName: "image.png"
        nameFilters: ["PNG (*.png)", "JPEG (*.jpg *.jpeg)"]
        onSaved: (path) => actions.saveImageAs(image, path)
    }
    SaveToast { id: toast; objectName: "saveToast"; width: Math.min(implicitWidth, parent.width - 16); anchors.bottom: parent.bottom; anchors.horizontalCenter: parent.horizontalCenter; anchors.bottomMargin: ZorvaMetrics.spacingL }
}

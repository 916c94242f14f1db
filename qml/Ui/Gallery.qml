import QtQuick
import Zorva.Ui

// Every component of the design system on one page, in the current appearance.
// The screenshot tests render it in light and dark.
Rectangle {
    id: root
    width: 1280
    height: 1120
    color: ZorvaColor.background

    property var paletteNames: ["background", "surface", "active", "inputBackground", "sheetBackground",
        "codeBlockBackground", "inlineCodeText", "secondarySurface", "textPrimary", "textSecondary",
        "textPlaceholder", "border", "textTertiary", "overlay", "glassTintActive", "subtleFill", "cardFill",
        "hoverFill", "pressedFill", "subtleBorder", "strongBorder", "primaryPurple", "primaryPurpleHover",
        "checkmarkGreen", "lemon", "lemonDark", "accent", "accentAdaptive", "accentText", "primaryButton",
        "primaryButtonText", "success", "error", "warning", "accentBlue", "selectionPurple"]
    property var iconNames: ["AddMember", "AddSources", "Agent", "Archive", "ArrowDown", "ArrowLeft", "ArrowRight",
        "ArrowUp", "ArrowUpRight", "Bell", "Bolt", "Book", "Brain", "Calendar", "Camera", "CameraPhoto", "Chat",
        "Check", "CheckCircle", "CheckCircleFilled", "ChevronDown", "ChevronLeft", "ChevronRight", "ChevronUp",
        "Clock", "Code", "Compass", "Copy", "CreditCard", "Delete", "Document", "DocumentText", "DotsHorizontal",
        "DotsHorizontalCircle", "Download", "Edit", "EditPencil", "Eye", "EyeOff", "File", "Filter", "Folder",
        "Globe", "Grid", "Hamburger", "Heart", "HeartFilled", "Help", "History", "Home", "Image", "Images", "Info",
        "Key", "Lightbulb", "Link", "Lock", "Logout", "Mail", "Menu", "Mic", "MicFilled", "Moon", "Music",
        "Paperclip", "Pause", "PauseCircle", "Pencil", "Phone", "Pin", "Play", "PlayCircle", "PlayCircleFilled",
        "Plus", "PlusCircle", "PlusCircleFilled", "Question", "Refresh", "Reload", "Reply", "Search", "Settings",
        "SettingsCog", "Share", "Sparkle", "Sparkles", "Star", "StarFilled", "Stop", "Sun", "Trash", "Upload",
        "User", "Users", "Video", "VideoFilled", "Warning", "XCircle", "XCircleFilled", "XCrossed"]

    component Caption: Text {
        font: ZorvaFont.caption
        color: ZorvaColor.textTertiary
        textFormat: Text.PlainText
    }

    Row {
        x: 24
        y: 24
        spacing: ZorvaMetrics.spacingPage

        // Left column: palette and type.
        Column {
            width: 360
            spacing: ZorvaMetrics.spacingL
            Text { text: Appearance.dark ? "Палитра · тёмная" : "Палитра · светлая"; textFormat: Text.PlainText; font: ZorvaFont.h1; color: ZorvaColor.textPrimary }
            Grid {
                columns: 2
                columnSpacing: ZorvaMetrics.spacingL
                rowSpacing: ZorvaMetrics.spacingXS
                Repeater {
                    model: root.paletteNames
                    delegate: Row {
                        id: swatch
                        required property string modelData
                        spacing: ZorvaMetrics.spacingS
                        Rectangle {
                            width: 22; height: 16; radius: ZorvaMetrics.radiusXS
                            color: ZorvaColor[swatch.modelData]
                            border.width: 1
                            border.color: ZorvaColor.subtleBorder
                        }
                        Text { text: swatch.modelData; textFormat: Text.PlainText; font.family: ZorvaFont.family; font.pixelSize: ZorvaFont.caption2.pixelSize; color: ZorvaColor.textSecondary; width: 140; elide: Text.ElideRight }
                    }
                }
            }
            Caption { text: "Шрифты" }
            Text { text: "Герой 32"; font: ZorvaFont.hero; color: ZorvaColor.textPrimary }
            Text { text: "Заголовок h1 24"; font: ZorvaFont.h1; color: ZorvaColor.textPrimary }
            Text { text: "Подзаголовок h2 18"; font: ZorvaFont.h2; color: ZorvaColor.textPrimary }
            Text { text: "Основной текст 16 — Съешь же ещё этих мягких булок"; font: ZorvaFont.body; color: ZorvaColor.textPrimary; width: 360; wrapMode: Text.Wrap }
            Text { text: "Подпись 13"; font: ZorvaFont.caption; color: ZorvaColor.textSecondary }
            Text { text: "let код = 14 // моно"; font: ZorvaFont.code; color: ZorvaColor.inlineCodeText }
        }

        // Middle column: buttons, inputs, avatars.
        Column {
            width: 380
            spacing: ZorvaMetrics.spacingL
            Caption { text: "Кнопки" }
            ZorvaButton { width: 380; title: "Продолжить"; iconName: "arrow.right"; variant: "primary" }
            ZorvaButton { width: 380; title: "Вторичная"; variant: "secondary" }
            ZorvaButton { width: 380; title: "Призрачная"; variant: "ghost" }
            ZorvaButton { width: 380; title: "Недоступна"; iconName: "lock"; isDisabled: true }
            GlassButton { width: 380; title: "Выделенная"; iconName: "sparkles"; isProminent: true }
            Row {
                spacing: ZorvaMetrics.spacingM
                GlassIconButton { iconName: "plus" }
                GlassIconButton { iconName: "gearshape" }
                GlassIconButton { iconName: "paperplane.fill" }
                PlainButton { contentItem: Text { text: "Простая"; font: ZorvaFont.body; color: ZorvaColor.accentAdaptive } }
            }
            SocialAuthButton { width: 380; title: "Войти с Apple"; iconName: "applelogo" }
            SocialAuthButton { width: 380; title: "Войти через почту"; iconName: "envelope" }
            Caption { text: "Поля" }
            ZorvaInput { width: 380; placeholder: "Электронная почта"; iconName: "envelope" }
            ZorvaInput { width: 380; placeholder: "Пароль"; isSecure: true; text: "секрет" }
            PinCodeView { code: "12" }
            NativeSearchField { width: 380; placeholder: "Поиск" ; text: "чаты" }
            Caption { text: "Аватары" }
            Row {
                spacing: ZorvaMetrics.spacingM
                UserAvatarView { name: "Иван Петров"; size: 40 }
                UserAvatarView { email: "anna@example.com"; size: 40 }
                UserAvatarView { size: 40 }
                UserAvatarView { name: "Zorva"; size: 56 }
            }
        }

        // Right column: icons, effects, glass.
        Column {
            width: 420
            spacing: ZorvaMetrics.spacingL
            Caption { text: "Иконки" }
            Grid {
                columns: 14
                spacing: ZorvaMetrics.spacingS
                Repeater {
                    model: root.iconNames
                    delegate: ZorvaIcon { required property string modelData; name: modelData; size: 22 }
                }
            }
            Row {
                spacing: ZorvaMetrics.spacingML
                AppIcon { systemName: "arrow.up.circle.fill" }
                AppIcon { systemName: "paperplane.fill" }
                AppIcon { systemName: "trash"; color: ZorvaColor.error }
                AppIcon { systemName: "star.fill"; color: ZorvaColor.warning }
                AppIcon { systemName: "checkmark.circle.fill"; color: ZorvaColor.success }
                AppIcon { systemName: "folder.badge.plus"; color: ZorvaColor.accentAdaptive }
            }
            Caption { text: "Наведение и мерцание" }
            Row {
                spacing: ZorvaMetrics.spacingL
                Item {
                    width: 120; height: 36
                    Rectangle { anchors.fill: parent; radius: ZorvaMetrics.radiusM; color: ZorvaColor.hoverFill }
                    HoverBackground { cornerRadius: ZorvaMetrics.radiusM }
                    Text { anchors.centerIn: parent; text: "Наведено"; font: ZorvaFont.caption; color: ZorvaColor.textPrimary }
                }
                Rectangle {
                    width: 200; height: 60; radius: ZorvaMetrics.radiusL
                    color: ZorvaColor.secondarySurface
                    clip: true
                    ShimmerEffect { phase: 0; autoStart: false }
                }
            }
            Caption { text: "Стекло" }
            Row {
                spacing: ZorvaMetrics.spacingML
                AdaptiveGlassRect { width: 90; height: 60; cornerRadius: ZorvaMetrics.radiusBubble; Text { anchors.centerIn: parent; text: "0.8"; color: ZorvaColor.textPrimary } }
                AdaptiveGlassStaticRect { width: 90; height: 60; cornerRadius: ZorvaMetrics.radiusBubble; Text { anchors.centerIn: parent; text: "0.6"; color: ZorvaColor.textPrimary } }
                AdaptiveGlassCapsule { width: 90; height: 36; Text { anchors.centerIn: parent; text: "капсула"; color: ZorvaColor.textPrimary } }
                AdaptiveGlassTintCircle { width: 44; height: 44; tint: ZorvaColor.accentAdaptive; AppIcon { anchors.centerIn: parent; systemName: "bolt.fill"; color: ZorvaColor.accentAdaptive } }
            }
            Row {
                spacing: ZorvaMetrics.spacingML
                AdaptiveGlassStaticSelectable { width: 120; height: 44; isSelected: true; selectedColor: ZorvaColor.accentAdaptive; Text { anchors.centerIn: parent; text: "выбрано"; color: ZorvaColor.textPrimary } }
                AdaptiveGlassStaticSelectable { width: 120; height: 44; isSelected: false; Text { anchors.centerIn: parent; text: "не выбрано"; color: ZorvaColor.textPrimary } }
            }
            VisualEffectBackground {
                width: 420; height: 44; radius: ZorvaMetrics.radiusML
                Text { anchors.centerIn: parent; text: "Полупрозрачный фон"; font: ZorvaFont.caption; color: ZorvaColor.textSecondary }
            }
            AdaptiveGlassContainer {
                width: 420
                spacing: ZorvaMetrics.spacingXS
                Text { text: "Контейнер"; font: ZorvaFont.h2; color: ZorvaColor.textPrimary }
                Text { text: "по центру"; font: ZorvaFont.caption; color: ZorvaColor.textTertiary }
            }
        }
    }
}

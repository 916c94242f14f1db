import QtQuick
import Zorva.Ui
import Zorva.Onboarding

// A tour presented as the window's sheet, open from its creation. It walks
// the guide of `kind` by the rail, the buttons and the keys (the arrows move
// between steps, Return is the primary button, Escape the close button, Tab
// goes round the buttons with their rings). When the tour ends its seen flag
// is already stored: the sheet closes and announces `finished`; the presenter
// lowers its flag and, when asked, runs its primary action after the sheet.
// In a window smaller than the tour the page is drawn smaller, whole.
ZorvaSheet {
    id: sheet
    property string kind: "app"
    readonly property OnboardingGuide guide: tourGuide
    signal finished(bool runPrimaryAction)

    objectName: "onboardingTourSheet"
    readonly property real designWidth: 900
    readonly property real designHeight: 650
    preferredWidth: designWidth
    preferredHeight: designHeight
    fill: ZorvaColor.background
    escapeCloses: false
    // In a window smaller than the page it takes the whole window.
    windowMargin: 0
    scroller: scroll

    property OnboardingGuide tourGuide: OnboardingGuide {
        kind: sheet.kind
        onFinished: (runPrimaryAction) => {
            sheet.close()
            sheet.finished(runPrimaryAction)
        }
    }

    Component.onCompleted: open()
    // Another tour due as this one ends (both were asked for) follows in the same sheet.
    Connections {
        target: sheet.tourGuide
        function onKindChanged() { if (!sheet.opened) sheet.open() }
    }
    // The tour shows over a window that is still starting (the composer asks
    // for the keyboard when it appears): the sheet takes the keys back from
    // the window, as every sheet does, but never from another sheet or popup,
    // so two sheets up at once do not take the keyboard from each other.
    onOpened: contentItem.forceActiveFocus()

    // Its own layout, not the frame's: one page drawn at its design size and
    // scaled whole into the sheet, with no header bar, inset or scrolling.
    contentItem: FocusScope {
        focus: true
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Left) sheet.guide.back()
            else if (event.key === Qt.Key_Right) sheet.guide.next()
            else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                if (!event.isAutoRepeat) sheet.guide.primary()
            } else if (event.key === Qt.Key_Escape) sheet.guide.close()
            else return
            event.accepted = true
        }
        Flickable {
            id: scroll
            objectName: "tourScroll"
            anchors.fill: parent
            clip: true
            // The page is drawn for 900 by 650: in less room it is drawn
            // smaller, whole (pictures, close button and the bottom bar), not
            // cut or scrolled; in more it takes the room as it is.
            readonly property real fit: Math.min(1, width / sheet.designWidth, height / sheet.designHeight)
            contentWidth: width
            contentHeight: height
            interactive: false
            boundsBehavior: Flickable.StopAtBounds
            OnboardingGuideView {
                objectName: "onboardingGuideView"
                width: scroll.width / scroll.fit
                height: scroll.height / scroll.fit
                scale: scroll.fit
                transformOrigin: Item.TopLeft
                guide: sheet.guide
            }
        }
    }
}

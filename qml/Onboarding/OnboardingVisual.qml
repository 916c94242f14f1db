import QtQuick
import Zorva.Ui

// The illustration card of a step: a tinted card with a sheen along its top
// edge and, 16 inside it, the drawn mock-up its `visual` names. It fills the
// frame its host gives it; nothing in it moves or answers the pointer.
Item {
    id: root
    // visual ("orbit", "chat", …), accentLight, accentDark: as the guide's step carries them.
    property var step: ({})
    readonly property string visual: step.visual || ""
    readonly property color accent: ZorvaColor.adaptive(step.accentLight, step.accentDark)
    // The surface drawn, for tests.
    readonly property Item surface: surfaceLoader.item as Item

    DiagonalFill {
        anchors.fill: parent
        corner: 18
        from: ZorvaColor.surface
        middle: ZorvaColor.surface
        middleAt: 0.5
        to: ZorvaColor.withOpacity(ZorvaColor.hoverFill, 0.46)
    }
    Rectangle {
        // The sheen, kept clear of the rounded corners by its own radius.
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 76
        radius: ZorvaMetrics.radiusBubble
        gradient: Gradient {
            GradientStop { position: 0; color: ZorvaColor.withOpacity(ZorvaColor.textPrimary, 0.08) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Loader {
        id: surfaceLoader
        anchors.fill: parent
        anchors.margins: ZorvaMetrics.spacingXL
        sourceComponent: root.visual === "orbit" ? appSurface
                       : root.visual === "chat" ? chatSurface
                       : root.visual === "control" ? controlSurface
                       : root.visual === "media" ? mediaSurface
                       : root.visual === "agent" ? agentSurface
                       : root.visual === "folders" ? foldersSurface
                       : root.visual === "workflow" ? workflowSurface
                       : null
    }
    Outline { radius: ZorvaMetrics.radiusBubble; lineWidth: 0.7; lineColor: ZorvaColor.strongBorder }

    Component { id: appSurface; AppSurface { objectName: "appSurface" } }
    // Made by the Loader above, which cannot make a bound component in Qt 6.4
    // (see docs/architecture.md, the UI kit).
    Component { id: chatSurface; ChatSurface { objectName: "chatSurface"; accent: root.accent } } // qmllint disable unqualified
    Component { id: controlSurface; ControlSurface { objectName: "controlSurface" } }
    Component { id: mediaSurface; MediaSurface { objectName: "mediaSurface" } }
    Component { id: agentSurface; AgentSurface { objectName: "agentSurface" } }
    Component { id: foldersSurface; FoldersSurface { objectName: "foldersSurface" } }
    Component { id: workflowSurface; WorkflowSurface { objectName: "workflowSurface" } }
}

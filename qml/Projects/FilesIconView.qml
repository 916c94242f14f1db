import QtQuick
import Zorva.Ui

// The files sheet's empty-state drawing: two sheets of paper with lines and a plus.
Canvas {
    id: canvas
    readonly property color stroke: ZorvaColor.textTertiary
    readonly property color fill: ZorvaColor.secondarySurface
    onStrokeChanged: requestPaint()
    onFillChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    function roundRect(ctx, x, y, w, h, r) {
        ctx.beginPath()
        ctx.moveTo(x + r, y)
        ctx.arcTo(x + w, y, x + w, y + h, r)
        ctx.arcTo(x + w, y + h, x, y + h, r)
        ctx.arcTo(x, y + h, x, y, r)
        ctx.arcTo(x, y, x + w, y, r)
        ctx.closePath()
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const u = Math.min(width, height) / 100
        ctx.strokeStyle = stroke
        ctx.lineWidth = 2
        roundRect(ctx, 30 * u, 15 * u, 40 * u, 50 * u, 4 * u)
        ctx.stroke()
        roundRect(ctx, 40 * u, 25 * u, 40 * u, 50 * u, 4 * u)
        ctx.fillStyle = fill
        ctx.fill()
        ctx.stroke()
        ctx.lineWidth = 1.5
        for (const y of [35, 45, 55]) {
            ctx.beginPath()
            ctx.moveTo(48 * u, y * u)
            ctx.lineTo(72 * u, y * u)
            ctx.stroke()
        }
        ctx.lineWidth = 2
        ctx.beginPath()
        ctx.moveTo(65 * u, 64 * u)
        ctx.lineTo(65 * u, 76 * u)
        ctx.moveTo(59 * u, 70 * u)
        ctx.lineTo(71 * u, 70 * u)
        ctx.stroke()
    }
}

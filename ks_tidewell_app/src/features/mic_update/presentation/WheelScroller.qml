import QtQuick

// Scrolls a flickable that is not interactive (so dragging stays with the fields and texts in it)
// by the mouse wheel: up and down, sideways with Shift held, and by a sideways wheel or a touchpad.
// It lies under the flickable's content and takes only the wheel turns no part above it took.
MouseArea {
    id: scroller

    required property Flickable view
    // Pixels per notch of a wheel.
    property real notchStep: 60

    // The view moved by a wheel turn.
    signal scrolled()

    acceptedButtons: Qt.NoButton

    function moved(delta, position, contentSize, viewSize) {
        return Math.max(0, Math.min(position - delta, contentSize - viewSize))
    }

    // A touchpad reports pixels; a wheel reports eighths of a degree, 120 to a notch.
    function pixels(wheel) {
        if (wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0)
            return wheel.pixelDelta
        return Qt.point(wheel.angleDelta.x / 120 * notchStep, wheel.angleDelta.y / 120 * notchStep)
    }

    onWheel: wheel => {
        const delta = pixels(wheel)
        // Shift turns an up-and-down wheel sideways.
        const shifted = (wheel.modifiers & Qt.ShiftModifier) && delta.x === 0
        const x = moved(shifted ? delta.y : delta.x, view.contentX, view.contentWidth, view.width)
        const y = moved(shifted ? 0 : delta.y, view.contentY, view.contentHeight, view.height)
        wheel.accepted = x !== view.contentX || y !== view.contentY
        view.contentX = x
        view.contentY = y
        if (wheel.accepted)
            scrolled()
    }
}

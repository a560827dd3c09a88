import QtQuick
import QtQuick.Controls
import QtTest
import QARN 1.0
import "qrc:/qml/"

// The interface's texts are in its own font: a plain Text falls back to the desktop's font, so
// the popups, the tab bar and the banners each name the theme's family (or the icon font).
TestCase {
    id: testCase
    name: "Fonts"
    width: 500
    height: 650
    when: windowShown
    visible: true

    Component { id: warningComponent; WarningPopup { title: "t"; description: "d"; firstButtonText: "a"; secondButtonText: "b" } }
    Component { id: keysComponent; WgKeysWarningPopup { title: "t"; description: "d"; firstButtonText: "a"; secondButtonText: "b" } }
    Component { id: autoCloseComponent; AutoClosePopup { title: "t"; message: "m"; description: "d"; descriptionLabelVisible: true } }
    Component { id: exitComponent; ExitPopup {} }
    Component { id: updateComponent; UpdatePopup { newVersion: "9.9" } }
    Component { id: tabComponent; TabItem { text: "Connection"; width: 150; height: 60 } }

    // Every text under the item whose family is neither the theme's nor the icon font's.
    function foreignTexts(item, found) {
        if (!item)
            return found
        // What paints a text (a control's own font is not what its content item paints).
        if (typeof item.text === "string" && item.text !== "" && item.paintedWidth !== undefined
                && item.font !== undefined) {
            const family = item.font.family
            const icons = FontFactory.awesomeSolid ? FontFactory.awesomeSolid.font.family : ""
            if (family !== UI.fontFamily && family !== UI.boldFontFamily && family !== icons)
                found.push((item.objectName || String(item).split("(")[0]) + " \"" + item.text + "\" in " + family)
        }
        const children = item.children || []
        for (let i = 0; i < children.length; ++i)
            foreignTexts(children[i], found)
        return found
    }

    function test_textsInTheThemeFont_data() {
        return [
            { tag: "WarningPopup", component: warningComponent },
            { tag: "WgKeysWarningPopup", component: keysComponent },
            { tag: "AutoClosePopup", component: autoCloseComponent },
            { tag: "ExitPopup", component: exitComponent },
            { tag: "UpdatePopup", component: updateComponent },
            { tag: "TabItem", component: tabComponent },
        ]
    }

    function test_textsInTheThemeFont(data) {
        verify(UI.fontFamily !== "", "the theme has no font family")
        const object = createTemporaryObject(data.component, testCase)
        verify(object !== null)
        // A popup's texts live under its content item, and are made whether or not it is open.
        const root = object.contentItem !== undefined && object.contentItem !== null ? object.contentItem : object
        const found = foreignTexts(root, [])
        compare(found.length, 0, found.join("; "))
    }
}

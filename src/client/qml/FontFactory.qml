pragma Singleton
import QtQuick

// The product's fonts, loaded once for every page.
QtObject {
    readonly property FontLoader robotoRegular: FontLoader { source: "qrc:/resources/fonts/Roboto-Regular.ttf" }
    readonly property FontLoader robotoMedium: FontLoader { source: "qrc:/resources/fonts/Roboto-Medium.ttf" }
    readonly property FontLoader awesomeSolid: FontLoader { source: "qrc:/resources/fonts/Awesome-Solid.otf" }

    // The icon font has no ligatures: a label in `awesomeSolid` shows an icon by its code point.
    readonly property var _icons: ({
        "arrow-down": "\uf063",
        "arrow-up": "\uf062",
        "thumbs-up": "\uf164",
        "thumbs-down": "\uf165",
        "check": "\uf00c",
        "times": "\uf00d",
        "info": "\uf129"
    })

    function icon(name) {
        const glyph = _icons[name]
        if (glyph === undefined) {
            console.warn("FontFactory: no icon named \"" + name + "\"")
            return ""
        }
        return glyph
    }
}

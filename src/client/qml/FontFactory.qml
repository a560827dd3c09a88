pragma Singleton
import QtQuick

// The interface's fonts. Interim form: the bundle brings the font files and the full version.
QtObject {
    readonly property FontLoader robotoRegular: FontLoader {
        source: "qrc:/resources/fonts/Roboto-Regular.ttf"
    }
    readonly property FontLoader robotoMedium: FontLoader {
        source: "qrc:/resources/fonts/Roboto-Medium.ttf"
    }
    readonly property FontLoader awesomeSolid: FontLoader {
        source: "qrc:/resources/fonts/Awesome-Solid.otf"
    }

    // The icon font has no ligatures: an icon name maps to its code point.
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
        if (_icons.hasOwnProperty(name))
            return _icons[name]
        console.log("### FontFactory: unknown icon " + name)
        return ""
    }
}

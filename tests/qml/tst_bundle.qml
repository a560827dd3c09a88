import QtQuick
import QtTest
import QARN 1.0

// The module as the documents see it: every document and script compiles and loads on the
// stand-ins, the registered types behave, each singleton is one object however it is reached, and
// the icon font and flags show.
TestCase {
    id: bundle
    name: "Bundle"
    width: 400
    height: 300
    when: windowShown

    function test_documents_data() {
        const docs = ["main", "TabWidget", "TabItem", "WarningPopup", "AutoClosePopup", "WgKeysWarningPopup",
            "ExitPopup", "UpdatePopup", "LoginPage", "LoginBody", "RenewSubscriptionPage", "LocationSelectionPage",
            "ServerSelector", "ProcessPage", "VpnPage", "FeatureWidget", "FeatureItem", "features/DnsFeature",
            "SettingsPage", "SettingsBody", "SettingsListView", "settings/GeneralSettingsView",
            "settings/ProtocolSettingsListView", "settings/ConnectionSettingsView",
            "settings/WireguardSettingsView", "settings/ConnectionParametersSettingsMainView",
            "settings/AccountSettingsView", "DNSPopup", "StatisticsPage", "StatisticsDataRow", "CanvasChart",
            "SupportPage", "VotingPopup", "VotingButton", "QarnEventsListener", "features/DnsState",
            "QARNWebSocket", "QarnComboBox", "QarnPopup", "QarnLabel", "FooterLabel", "HeaderLabel",
            "CenteredLabel", "ErrorLabel", "QarnLinkLabel", "QarnLink", "FaqLink", "QarnButton",
            "QarnButtonSecondary", "BusyButton", "ConnectionButton", "FooterButton", "CloseButton",
            "QarnBusyIndicator", "QarnProgressBar", "QarnSlider", "QarnSwitch", "QarnTextField", "QarnTextArea",
            "ContextMenu", "LogoImage"]
        return docs.map(d => ({ tag: d, url: "qrc:/qml/" + d + ".qml" }))
    }

    function test_documents(data) {
        const component = Qt.createComponent(data.url)
        compare(component.status, Component.Ready, component.errorString())
        const object = component.createObject(this)
        verify(object !== null, data.url)
        object.destroy()
    }

    // A document of ":/qml/" with the given imports and body, so the folder's own module file and
    // relative imports apply as they do to the real documents.
    function probe(path, imports, body) {
        return Qt.createQmlObject(imports + "\n" + body, bundle, "qrc:/qml/" + path)
    }

    // Scripts under the qualifiers the documents use; "QarnCrypto.js" pulls in sjcl itself.
    function test_scripts_data() {
        return [
            { tag: "ChartsData", file: "ChartsData.js" },
            { tag: "Chart", file: "Chart.js" },
            { tag: "Crypto", file: "QarnCrypto.js" },
            { tag: "Sjcl", file: "sjcl.js" },
        ]
    }

    function test_scripts(data) {
        const object = probe("ScriptProbe.qml", "import QtQml\nimport \"" + data.file + "\" as " + data.tag,
                             "QtObject {}")
        verify(object !== null)
        object.destroy()
    }

    // The default build of sjcl runs in the QML engine: SHA-256 of "abc".
    function test_sjcl_runs() {
        const object = probe("SjclProbe.qml", "import QtQml\nimport \"sjcl.js\" as Sjcl",
                             "QtObject { function hash(t) { return Sjcl.sjcl.codec.hex.fromBits(Sjcl.sjcl.hash.sha256.hash(t)) } }")
        compare(object.hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
        object.destroy()
    }

    function test_settings_type() {
        compare(Settings.Aes256Gcm, 1)
        compare(Settings.Aes128Gcm, 0)
        let message = ""
        try {
            probe("SettingsProbe.qml", "import QtQml\nimport QARN 1.0", "Settings {}")
        } catch (e) {
            message = e.qmlErrors.map(err => err.message).join("; ")
        }
        verify(message.indexOf("Cannot create Settings in QML") >= 0, message)
    }

    // Registered twice, a singleton becomes two objects, and theme or DNS choice differ between pages.
    function test_singletons_are_one_object() {
        const body = "QtObject { property var ui: UI; property var fonts: FontFactory }"
        const seen = [
            { how: "import QARN 1.0 outside the folder", ui: UI, fonts: FontFactory },
            probe("ModuleProbe.qml", "import QtQml\nimport QARN 1.0", body),
            probe("FolderProbe.qml", "import QtQml", body),
            probe("features/ParentProbe.qml", "import QtQml\nimport \"../\"", body),
            probe("settings/BothProbe.qml", "import QtQml\nimport QARN 1.0\nimport \"../\"", body),
        ]
        for (let i = 1; i < seen.length; ++i) {
            verify(seen[i].ui === UI, "UI " + i)
            verify(seen[i].fonts === FontFactory, "FontFactory " + i)
        }
        const dns = probe("DnsProbe.qml", "import QtQml\nimport QARN 1.0", "QtObject { property var dns: DNSModel }")
        verify(dns.dns === DNSModel)
        const root = Qt.createComponent("qrc:/qml/main.qml").createObject(bundle)
        verify(root.dnsModel === DNSModel, "the controller's root.dnsModel")
        root.destroy()
    }

    Text {
        id: iconLabel
        font.family: FontFactory.awesomeSolid.font.family
        font.pixelSize: 32
        text: FontFactory.icon("check")
    }
    Text {
        id: wordLabel
        font: iconLabel.font
        text: "check"
    }

    function test_icon_font() {
        tryCompare(FontFactory.awesomeSolid, "status", FontLoader.Ready)
        compare(FontFactory.robotoRegular.status, FontLoader.Ready)
        compare(FontFactory.robotoMedium.status, FontLoader.Ready)
        compare(FontFactory.awesomeSolid.font.family, "Font Awesome 5 Free")
        compare(FontFactory.robotoRegular.font.family, "Roboto")
        compare(iconLabel.text.length, 1)
        // One glyph about as wide as it is high, not the five letters of its name.
        verify(iconLabel.contentWidth > 16 && iconLabel.contentWidth < 48, iconLabel.contentWidth)
        verify(wordLabel.contentWidth > 2 * iconLabel.contentWidth)
    }

    function test_unknown_icon() {
        ignoreWarning(/no icon named "nosuch"/)
        compare(FontFactory.icon("nosuch"), "")
    }

    // Its pixels are checked by the bundle's C++ test: all transparent.
    Image { id: unknownFlag; source: "qrc:/resources/flags/xx.png" }
    Image { id: swedishFlag; source: "qrc:/resources/flags/se.png" }

    function test_unknown_flag_is_empty() {
        failOnWarning(/./)
        tryCompare(swedishFlag, "status", Image.Ready)
        tryCompare(unknownFlag, "status", Image.Ready)
        compare(unknownFlag.implicitWidth, 64)
    }
}

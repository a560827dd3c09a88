import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/qml/"

// The theme follows the dark-mode setting in every control at once. Also draws the gallery of
// the controls, light and dark, into build/test-artifacts/controls/ for review.
Item {
    id: root
    width: 820
    height: 640

    ListModel {
        id: longTexts
        ListElement {
            textDescription: "Bester Eingangsserver in Vereinigte Arabische Emirate und weiter"
        }
        ListElement {
            textDescription: "Kurz"
        }
    }

    Rectangle {
        id: page
        anchors.fill: parent
        color: UI.backgroundColor

        HeaderLabel {
            id: header
            text: "HeaderLabel"
        }

        Grid {
            id: gallery
            x: 20
            anchors.top: header.bottom
            anchors.topMargin: 10
            columns: 3
            columnSpacing: 24
            rowSpacing: 14

            QarnLabel {
                width: 240
                text: "QarnLabel"
            }
            FooterLabel {
                text: "FooterLabel"
            }
            CenteredLabel {
                width: 240
                text: "CenteredLabel wraps its words over at most three lines, centred, with a <a href='x'>link</a>"
                textFormat: Text.StyledText
            }
            ErrorLabel {
                id: error
                width: 240
                status: ["ErrorLabel: the message field is required."]
                Component.onCompleted: showError(0)
            }
            QarnLinkLabel {
                text: "QarnLinkLabel"
            }
            Row {
                spacing: 10
                QarnLink {
                    text: "QarnLink"
                }
                FaqLink {
                    url: "https://example.invalid"
                }
            }
            QarnButton {
                text: "QarnButton"
            }
            QarnButton {
                text: "Disabled"
                enabled: false
            }
            QarnButtonSecondary {
                text: "Secondary"
            }
            BusyButton {
                text: "Verifying..."
                busy: true
                width: 240
            }
            ConnectionButton {
                text: "Connect"
                busy: true
            }
            Row {
                spacing: 10
                FooterButton {
                    text: "FooterButton"
                }
                Item {
                    width: 40
                    height: 34
                    CloseButton {}
                }
            }
            Row {
                spacing: 10
                QarnBusyIndicator {
                    running: true
                }
                QarnSwitch {
                    checked: true
                }
                QarnSwitch {}
                QarnSwitch {
                    checked: true
                    enabled: false
                }
            }
            QarnProgressBar {
                width: 240
                value: 40
                anchors.verticalCenter: undefined
            }
            QarnSlider {
                width: 240
                value: 0.3
            }
            QarnTextField {
                id: field
                width: 240
                placeholderText: "QarnTextField placeholder"
            }
            QarnTextField {
                width: 240
                text: "secret"
                echoMode: TextInput.Password
            }
            QarnComboBox {
                id: longCombo
                width: 240
                model: longTexts
                pixmapControlEnabled: false
            }
            QarnTextArea {
                id: textArea
                width: 240
                height: 100
                edit.text: "QarnTextArea: a longer message that wraps at the end of the line and goes on."
            }
            QarnComboBox {
                id: combo
                width: 240
                model: dataCenterListModel
                searchTextArea: true
                filterMode: 1
                placeholderText: "Search for country..."
            }
            QarnComboBox {
                id: servers
                width: 240
                model: serverListModel
                extendedMode: true
                searchTextArea: true
                filterMode: 2
                placeholderText: "Search for country or region..."
            }
            LogoImage {
                bigImage: false
            }
        }

        Rectangle {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            height: 40
            color: UI.footerColor
            FooterLabel {
                anchors.centerIn: parent
                text: "footer"
            }
        }
    }

    QarnPopup {
        id: popup
        height: 140
        contentItem: Rectangle {
            color: UI.popupColor
            radius: UI.widgetRadius
            QarnLabel {
                anchors.centerIn: parent
                text: "QarnPopup"
                color: UI.popupTextColor
            }
        }
    }

    TestCase {
        name: "Theme"
        when: windowShown

        function catalogue() {
            const centres = [["se", "Sweden", "Stockholm"], ["de", "Germany", "Frankfurt am Main"], ["no", "Norway", "Oslo"]]
            return JSON.stringify({
                                      "success": true,
                                      "datacenters": centres.map((c, i) => ({
                                                                                "country": c[0],
                                                                                "country_name": c[1],
                                                                                "city": c[2],
                                                                                "slug": c[0],
                                                                                "ping_address": "10.0." + i + ".1",
                                                                                "pools": [],
                                                                                "servers": [{ "ip": "10.0." + i + ".1", "name": "VPN0" + i + "-" + c[0], "online": true, "load": 10 },
                                                                                    { "ip": "10.0." + i + ".2", "name": "VPN1" + i + "-" + c[0], "online": false, "load": 0 }]
                                                                            }))
                                  })
        }

        function initTestCase() {
            verify(qmlApp.loadCatalogue(dataCenterListModel, catalogue()))
            verify(qmlApp.loadCatalogue(serverListModel, catalogue()))
        }

        function cleanupTestCase() {
            clientSettings.themeDark = false
        }

        function colourAt(image, item, x, y) {
            const p = item.mapToItem(root, x, y)
            return String(image.pixel(Math.round(p.x), Math.round(p.y)))
        }

        // Pixels of the page, the footer and the controls' own backgrounds.
        function test_palette_data() {
            return [
                { tag: "page", item: () => page, x: 810, y: 300, light: "#ffffff", dark: "#121212" },
                { tag: "footer", item: () => footer, x: 5, y: 20, light: "#f6f6f6", dark: "#1f1f1f" },
                { tag: "header band", item: () => header, x: 5, y: 5, light: "#ffffff", dark: "#121212" },
                { tag: "text field", item: () => field, x: 230, y: 20, light: "#ffffff", dark: "#1f1f1f" },
                { tag: "text area", item: () => textArea, x: 230, y: 90, light: "#ffffff", dark: "#1f1f1f" },
                { tag: "drop-down", item: () => combo, x: 100, y: 8, light: "#ffffff", dark: "#1f1f1f" }
            ]
        }

        function test_palette(data) {
            clientSettings.themeDark = true
            compare(UI.backgroundColor, Qt.color("#121212"))
            waitForRendering(root)
            compare(colourAt(grabImage(root), data.item(), data.x, data.y), data.dark)
            clientSettings.themeDark = false
            waitForRendering(root)
            compare(colourAt(grabImage(root), data.item(), data.x, data.y), data.light, "light again at once")
        }

        function shoot(name) {
            waitForRendering(root)
            const image = grabImage(root)
            image.save(qmlApp.artifactDir("controls") + "/" + name + ".png")
        }

        function test_gallery() {
            for (const dark of [false, true]) {
                clientSettings.themeDark = dark
                const suffix = dark ? "-dark" : "-light"
                shoot("gallery" + suffix)

                combo.popup.open()
                tryVerify(() => combo.popup.opened)
                shoot("combobox-open" + suffix)
                combo.popup.close()
                tryVerify(() => !combo.popup.visible)

                servers.currentIndex = 1
                servers.popup.open()
                tryVerify(() => servers.popup.opened)
                shoot("serverlist-open" + suffix)
                servers.popup.close()
                tryVerify(() => !servers.popup.visible)

                field.text = "select me"
                field.forceActiveFocus()
                field.selectAll()
                const menu = findChild(field, "contextMenu")
                menu.openAt(40, 20)
                tryVerify(() => menu.opened)
                shoot("contextmenu" + suffix)
                menu.close()
                tryVerify(() => !menu.visible)
                field.text = ""

                popup.open()
                tryVerify(() => popup.opened)
                shoot("popup" + suffix)
                popup.close()
                tryVerify(() => !popup.visible)
            }
            // The long row elides before the end of the closed control.
            const label = longCombo.contentItem.children[0]
            verify(label.truncated, "the long text is elided")
            verify(label.x + label.width <= longCombo.width - longCombo.rightPadding + 1)
        }
    }
}
